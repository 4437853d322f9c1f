#include "window/menu_bar_keys.h"

#include <QMenuBar>
#include <QProxyStyle>

namespace {

// The application's style, but for the menu bar's Alt navigation.
class NoAltNavigationStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

void LeaveAltToShortcuts(QMenuBar* bar) {
    auto* style = new NoAltNavigationStyle;
    style->setParent(bar); // a widget does not own its style
    bar->setStyle(style);
}
