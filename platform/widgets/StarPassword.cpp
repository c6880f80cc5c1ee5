#include "platform/widgets/StarPassword.h"

#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>

namespace {

// The application's own style with a star for the password mark. A style sheet rule would not do:
// under a window that has a style sheet of its own (the main window has), the rule is not applied.
class StarStyle : public QProxyStyle {
public:
    StarStyle() : QProxyStyle(QApplication::style()->name()) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void MaskWithStars(QLineEdit* edit)
{
    auto* style = new StarStyle;
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}
