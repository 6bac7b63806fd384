#pragma once

#include <QString>

#include <optional>

// Typing on at the end of a full purpose line: the purpose goes on into the next line, and the
// word that did not fit goes with it, so that the lines joined give what was typed.
namespace PurposeTyping {

struct RunOn
{
    QString line; // what stays on the full line
    QString next; // the next line, beginning with what moved
    int caret;    // where typing goes on in the next line
};

// `typed` after the end of `line`, a line at its limit, with the next line's text and limit;
// nothing when the next line cannot take what moves.
std::optional<RunOn> RunOnIntoNextLine(const QString &line, const QString &typed, const QString &next, int nextLimit);

} // namespace PurposeTyping
