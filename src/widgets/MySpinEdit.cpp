#include "widgets/MySpinEdit.h"

#include "core/SpinEditRules.h"

#include <QValidator>

namespace {
// Typing and pasting may only leave a whole number or a state on the way to one,
// so the owner never reads a refused text as some other value.
class SpinTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        switch (ClassifySpinText(input)) {
        case SpinText::Number:
            return Acceptable;
        case SpinText::Partial:
            return Intermediate;
        case SpinText::Refused:
            break;
        }
        return Invalid;
    }
};
} // namespace

TMySpinEdit::TMySpinEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new SpinTextValidator(this));
}

int TMySpinEdit::Value() const {
    return ParseSpinText(text()).value_or(FMin);
}

void TMySpinEdit::SetValue(int value) {
    setText(QString::number(ClampSpinValue(value, FMin, FMax)));
}

void TMySpinEdit::focusOutEvent(QFocusEvent* event) {
    // A text left unfinished shows the number it stands for, the one the owner applied.
    if (!ParseSpinText(text()))
        setText(QString::number(FMin));
    QLineEdit::focusOutEvent(event);
}

void SpinEditStep(TMySpinEdit* edit, int mode) {
    if (!edit)
        return;
    if (const auto v = SpinStepValue(edit->text(), edit->MinValue(), edit->MaxValue(), mode))
        edit->setText(QString::number(*v));
}
