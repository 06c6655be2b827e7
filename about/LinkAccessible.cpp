/*
 * Gives screen readers a Link-role view of each LinkLabel. A factory, installed once, answers only
 * for LinkLabel objects, and its interface marks the link state and turns the press action into
 * the label's clicked signal, the path a click or key also takes.
 */
#include "about/LinkAccessible.h"

#include <QAccessibleWidget>

#include "about/AboutForm.h"

namespace vuvide {
namespace {

class LinkLabelAccessible final : public QAccessibleWidget {
 public:
  explicit LinkLabelAccessible(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

  QString text(QAccessible::Text kind) const override {
    // Only an empty accessible name falls back to the visible text; a name that is set, such as
    // labMore's, wins.
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
      return static_cast<const LinkLabel*>(widget())->text();
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.linked = true;
    return state;
  }

  QStringList actionNames() const override {
    return QStringList(pressAction()) + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action == pressAction())
      emit static_cast<LinkLabel*>(widget())->clicked();
    else
      QAccessibleWidget::doAction(action);
  }
};

QAccessibleInterface* LinkFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(LinkLabel::staticMetaObject.className())) return nullptr;
  auto* link = qobject_cast<LinkLabel*>(object);
  return link ? new LinkLabelAccessible(link) : nullptr;
}

}  // namespace

void InstallLinkAccessibility() {
  // The static initializer runs only on the first call, so every LinkLabel constructor may call
  // this.
  static const bool installed = [] {
    QAccessible::installFactory(LinkFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace vuvide
