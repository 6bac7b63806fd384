#pragma once

#include <QValidator>

// Refuses an edit that would put into a box a character Windows-1251, the bank file's encoding,
// lacks: typed or pasted, it never enters; the box's inputRejected() tells, refused() says which.
class BankTextValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
    QString refused() const { return m_refused; }

private:
    mutable QString m_refused;
};
