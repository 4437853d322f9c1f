// SIGTERM, SIGINT and SIGHUP reach the program's quit on the GUI thread, and once the handler is
// gone a signal has its default effect again.
#include <QtTest>
#include <csignal>

#include "window/quit_signals.h"

class ShellSignalsTest : public QObject {
    Q_OBJECT
  private slots:
    void each_signal_quits_once() {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            int quits = 0;
            QuitSignals handler([&quits] { quits++; });
            std::raise(signal);
            QTRY_COMPARE(quits, 1);
            QTest::qWait(50);
            QCOMPARE(quits, 1);
        }
        struct sigaction now = {};
        sigaction(SIGTERM, nullptr, &now);
        QVERIFY(now.sa_handler == SIG_DFL);
    }
};

QTEST_MAIN(ShellSignalsTest)
#include "shell_signals_test.moc"
