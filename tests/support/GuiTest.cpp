/*
 * Builds the program under test on the scripted shell and drives its event loop.
 */
#include "tests/support/GuiTest.h"

#include <QCoreApplication>
#include <QTimer>

#include "app/Application.h"

namespace vuvide::test {

// shell is a member destroyed after this body runs, so the application must drop its pointer to it
// first.
GuiTest::~GuiTest() {
  if (auto* application = qobject_cast<Application*>(QCoreApplication::instance()))
    application->setShell(nullptr);
}

void GuiTest::Create(const QStringList& arguments) {
  Create(ArgumentBytes(arguments));
}

void GuiTest::Create(const std::vector<std::string>& arguments) {
  // Set before Program is built, so its job logs land in the throw-away folder.
  qputenv("XDG_STATE_HOME", QByteArray::fromStdString(app.path() + "state"));
  if (auto* application = qobject_cast<Application*>(QCoreApplication::instance()))
    application->setShell(&shell);
  program = std::make_unique<Program>(shell, app.path(), arguments);
}

void GuiTest::Start(const QStringList& arguments) {
  Start(ArgumentBytes(arguments));
}

void GuiTest::Start(const std::vector<std::string>& arguments) {
  Create(arguments);
  main().show();
  ProcessEvents();
}

void GuiTest::Dispatch(const std::function<void()>& fn) {
  bool ran = false;
  // The reference captures stay valid because this frame waits below until the call has run.
  QTimer::singleShot(0, qApp, [&] {
    ran = true;
    fn();
  });
  while (!ran) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ProcessEvents();
}

void GuiTest::ProcessEvents() {
  QCoreApplication::processEvents();
}

}  // namespace vuvide::test
