#include "editor/PurposeTyping.h"
#include "store/TextWidth.h"

namespace PurposeTyping {

std::optional<RunOn> RunOnIntoNextLine(const QString &line, const QString &typed, const QString &next, int nextLimit)
{
    // The last word moves; a line that is one word breaks where it is full and runs on without a blank.
    const qsizetype blank = line.lastIndexOf(QLatin1Char(' '));
    QString kept = line;
    QString moved = typed;
    if (blank >= 0) {
        kept = line.left(blank);
        while (kept.endsWith(QLatin1Char(' ')))
            kept.chop(1);
        moved = line.mid(blank + 1) + typed;
    }
    // A blank at the break is the break itself: the lines are joined by one.
    if (blank >= 0 && moved.trimmed().isEmpty())
        moved.clear();
    RunOn result{kept, moved + next, int(moved.size())};
    if (nextLimit > 0 && characterCount(result.next) > nextLimit)
        return std::nullopt;
    return result;
}

} // namespace PurposeTyping
