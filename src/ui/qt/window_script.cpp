/*
 * Drives the main window from a text file of commands, one to a line, acting on its widgets as a
 * user would: typed key presses, button clicks, combo choices, and waits that turn the event loop
 * until the device list reaches some state. StartWindowScript creates a TWindowScript owned by the
 * window and runs it once the event loop is going. Run feeds each line to RunLine, prints a done
 * or failed line, closes the window and exits the application with 0 or 1. While it runs, a 50 ms
 * timer calls AnswerDialogs to answer whatever modal widget is active, which is what lets commands
 * blocked in a dialog's own loop return. The upgrade and export commands pass their arguments to
 * those answers through FUpgrade and FExportPath.
 */
#include "ui/qt/window_script.h"

#include "discovery/device_list.h"
#include "discovery/qt/discovery_engine.h"
#include "ui/qt/auth_input.h"
#include "ui/qt/device_filter_model.h"
#include "ui/qt/device_list_model.h"
#include "ui/qt/diagnostics_dialog.h"
#include "ui/qt/ip_edit.h"
#include "ui/qt/main_window.h"
#include "ui/qt/upgrade_dialog.h"
#include "util/qt/device_text.h"
#include "util/text.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>

namespace ipcam {

namespace {

// Used by the wait commands when the line gives no seconds.
constexpr int kDefaultWaitSeconds = 10;
// Upper bound for every wait, in seconds; sleep, which takes milliseconds, is capped at 600000.
constexpr int kMaxWaitSeconds = 600;

void Out(const QString& line)
{
    // Flushed after each line, so a reader of a pipe gets every line as it is printed, in order.
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Turns the event loop until `done` holds or `ms` pass.
bool WaitUntil(const std::function<bool()>& done, qint64 ms)
{
    // The condition is tested before the clock, so one that already holds returns true even when
    // ms is 0.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= ms)
            return false;
        // Each pass handles events for at most 20 ms, so the condition is checked at least that
        // often while events keep arriving.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void Pause(qint64 ms)
{
    // The condition never holds, so this always runs the full time while timers, the dialog
    // answerer among them, keep firing.
    WaitUntil([] { return false; }, ms);
}

qint64 ResidentKb()
{
    // On a system without this file, or when it lacks the line, the result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Types a text as key presses, as a user at the keyboard would.
void Type(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        // Digits map to Key_0 to Key_9 (a '7' gives Key_0 + 7), a '.' maps to Key_Period and
        // anything else to Key_unknown; the character itself always travels as the event's text.
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : (c == QLatin1Char('.') ? Qt::Key_Period : Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        // sendEvent delivers at once, so the field has taken each character before the next one is
        // sent.
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &release);
    }
}

class TWindowScript : public QObject {
public:
    // The window is the QObject parent, so the script is deleted with the window, and FWindow
    // never outlives it.
    TWindowScript(TfrmMain& window, const QString& path) : QObject(&window), FWindow(window), FPath(path)
    {
        // The 50 ms polling also fires inside nested event loops, such as a modal dialog's, so a
        // dialog is answered while the command that opened it still waits.
        FAnswerer.setInterval(50);
        connect(&FAnswerer, &QTimer::timeout, this, &TWindowScript::AnswerDialogs);
    }

    void Run()
    {
        // The answerer runs only while the commands run.
        FAnswerer.start();
        const int code = RunLines();
        FAnswerer.stop();
        Out(code == 0 ? QStringLiteral("script: done") : QStringLiteral("script: FAILED"));
        // The window is closed before exit(), which makes the main event loop return the code.
        FWindow.close();
        QCoreApplication::exit(code);
    }

private:
    int RunLines()
    {
        QFile file(FPath);
        // A file that cannot be read fails the run before any command.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            Out(QStringLiteral("script: cannot read %1").arg(FPath));
            return 1;
        }
        QTextStream in(&file);
        // Counts every physical line, blank and comment lines too, so a failure names the line as
        // it stands in the file.
        int number = 0;
        while (!in.atEnd()) {
            // Trimming lets lines be indented or carry trailing spaces.
            const QString line = in.readLine().trimmed();
            ++number;
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            if (line == QLatin1String("quit"))
                return 0;
            QString why;
            // The first failing command ends the run; later lines are not run.
            if (!RunLine(line, why)) {
                Out(QStringLiteral("script: line %1 \"%2\" failed: %3").arg(number).arg(line, why));
                return 1;
            }
        }
        return 0;
    }

    // findChild searches only below the window, so the window's own name is matched here;
    // qobject_cast gives null when the window is not a T. Otherwise the result is the first
    // descendant with that name and type, or null.
    template <typename T>
    T* Control(const QString& name) const
    {
        if (name == FWindow.objectName())
            return qobject_cast<T*>(&FWindow);
        return FWindow.findChild<T*>(name);
    }

    // The first type that matches decides. A blank address field reads empty, a null widget or one
    // of no listed type reads empty, and a top-level widget of no listed type gives its window
    // title.
    static QString Shown(QWidget* widget)
    {
        if (auto* ip = qobject_cast<TIPEdit*>(widget))
            return ip->Blank() ? QString() : ip->IPString();
        if (auto* spin = qobject_cast<QSpinBox*>(widget))
            return spin->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            return edit->text();
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->text();
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            return combo->currentText();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return button->text();
        if (widget != nullptr && widget->isWindow())
            return widget->windowTitle();
        return {};
    }

    std::optional<int> RowOf(const QString& mac) const
    {
        // Both sides are trimmed and normalized, so the script's MAC matches whatever forms
        // NormalizeMac treats alike. The result indexes the device list, not the view.
        const std::string wanted = NormalizeMac(TrimView(mac.toStdString()));
        const TDeviceList& list = FWindow.DeviceList();
        for (std::size_t i = 0; i < list.Count(); ++i)
            if (NormalizeMac(TrimView(list.At(i).Mac)) == wanted)
                return static_cast<int>(i);
        return std::nullopt;
    }

    static qint64 Seconds(const QStringList& words, int at)
    {
        // A missing word gives the 10 s default; a word that is not a number converts to 0.
        const qint64 seconds = words.size() > at ? words[at].toLongLong() : kDefaultWaitSeconds;
        // Clamped to 0..600 s and turned into milliseconds: "wait-rows 3 900" waits 600000 ms.
        return std::clamp<qint64>(seconds, 0, kMaxWaitSeconds) * 1000;
    }

    bool RunLine(const QString& line, QString& why)
    {
        // Never empty: RunLines skips blank lines.
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.first();
        // True when at least count words follow the command. Because need is tested only after the
        // command matches, a known command with too few words falls through every other branch to
        // the end, where why already says "too few words" rather than "unknown command".
        const auto need = [&](int count) {
            if (words.size() > count)
                return true;
            why = QStringLiteral("too few words");
            return false;
        };
        if (command == QLatin1String("wait-rows") && need(1)) {
            // A count that is not a number becomes 0, which is met at once.
            const std::size_t rows = words[1].toULong();
            if (WaitUntil([&] { return FWindow.DeviceList().Count() >= rows; }, Seconds(words, 2)))
                return true;
            why = QStringLiteral("%1 rows listed").arg(FWindow.DeviceList().Count());
            return false;
        }
        if (command == QLatin1String("wait-ip") && need(2)) {
            const std::string ip = words[2].toStdString();
            const bool listed = WaitUntil(
                [&] {
                    // The row is looked up again on each pass, as rows can move while devices
                    // answer; the address must match the text exactly.
                    const std::optional<int> row = RowOf(words[1]);
                    return row && FWindow.DeviceList().At(static_cast<std::size_t>(*row)).IP == ip;
                },
                Seconds(words, 3));
            if (!listed)
                why = QStringLiteral("not listed with that address");
            return listed;
        }
        if (command == QLatin1String("select") && need(1)) {
            // A device the last apply or Find took off the list is waited for.
            if (!WaitUntil([&] { return RowOf(words[1]).has_value(); }, Seconds(words, 2))) {
                why = QStringLiteral("no such row");
                return false;
            }
            // The list row is mapped to the view's index, since filtering and sorting change where
            // a row appears.
            const QModelIndex shown = FWindow.ViewIndexOfRow(static_cast<std::size_t>(*RowOf(words[1])));
            if (!shown.isValid()) {
                why = QStringLiteral("the filter hides the row");
                return false;
            }
            FWindow.ListView->selectRow(shown.row());
            // Lets the window handle the selection change before the next command reads the
            // controls.
            QCoreApplication::processEvents();
            return true;
        }
        if (command == QLatin1String("text") && need(1)) {
            // The value is the rest of the line from the third word on, so it may hold spaces;
            // without it the value is empty.
            const QString value = words.size() > 2 ? line.section(QLatin1Char(' '), 2, -1, QString::SectionSkipEmpty) : QString();
            if (auto* ip = Control<TIPEdit>(words[1])) {
                const QStringList parts = value.split(QLatin1Char('.'));
                if (parts.size() != 4) {
                    why = QStringLiteral("an address has four parts");
                    return false;
                }
                for (int i = 0; i < 4; ++i) {
                    QLineEdit* field = ip->FieldEdit(i);
                    field->setFocus();
                    field->selectAll();
                    Type(field, parts[i]);
                }
                return true;
            }
            QLineEdit* edit = Control<QLineEdit>(words[1]);
            // When the name is a spin box, its inner line edit is typed into, so the text passes
            // through the spin box as a user's typing would.
            if (auto* spin = Control<QSpinBox>(words[1]))
                edit = spin->findChild<QLineEdit*>();
            if (edit == nullptr) {
                why = QStringLiteral("no such field");
                return false;
            }
            edit->setFocus();
            edit->selectAll();
            // Delete on the selected text empties the field first, so the value replaces it; an
            // empty value leaves the field empty.
            QKeyEvent erase(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &erase);
            Type(edit, value);
            return true;
        }
        if (command == QLatin1String("mode") && need(1)) {
            // The tag is matched against the items' data, not their text; -1 means no item carries
            // it.
            const int index = FWindow.cmbIPAss->findData(words[1].toInt());
            if (index < 0) {
                why = QStringLiteral("the mode is not offered");
                return false;
            }
            FWindow.cmbIPAss->setCurrentIndex(index);
            return true;
        }
        if (command == QLatin1String("dns") && need(1)) {
            // Any word other than "auto" chooses the fixed button.
            QAbstractButton* button = words[1] == QLatin1String("auto") ? static_cast<QAbstractButton*>(FWindow.rbDns_Auto)
                                                                         : static_cast<QAbstractButton*>(FWindow.rbDns_Fix);
            button->click();
            return true;
        }
        if (command == QLatin1String("click") && need(1)) {
            auto* button = Control<QAbstractButton>(words[1]);
            // A disabled button fails here instead of doing nothing: click() has no effect on a
            // disabled button.
            if (button == nullptr || !button->isEnabled()) {
                why = button ? QStringLiteral("the button is disabled") : QStringLiteral("no such button");
                return false;
            }
            button->click();
            return true;
        }
        if (command == QLatin1String("export") && need(1)) {
            // Stored before the click, as the save dialog the click opens is answered by
            // AnswerDialogs from this path.
            FExportPath = words[1];
            FWindow.spbExport->click();
            return true;
        }
        if (command == QLatin1String("lang") && need(1)) {
            const int index = FWindow.cmbLan->findData(words[1]);
            if (index < 0) {
                why = QStringLiteral("no such language");
                return false;
            }
            FWindow.cmbLan->setCurrentIndex(index);
            return true;
        }
        if (command == QLatin1String("tab") && need(1)) {
            FWindow.PageControl->setCurrentIndex(words[1].toInt());
            return true;
        }
        if (command == QLatin1String("sort") && need(1)) {
            // The header's signal is emitted as a click would emit it, so the window's own handler
            // does the sorting.
            emit FWindow.ListView->horizontalHeader()->sectionClicked(words[1].toInt());
            return true;
        }
        if (command == QLatin1String("print") && need(1)) {
            for (int i = 1; i < words.size(); ++i)
                Out(words[i] + QLatin1Char('=') + Shown(Control<QWidget>(words[i])));
            return true;
        }
        if (command == QLatin1String("expect") && need(1)) {
            // A line without text expects the control to show an empty text; the comparison is
            // exact.
            const QString wanted = words.size() > 2 ? line.section(QLatin1Char(' '), 2, -1, QString::SectionSkipEmpty) : QString();
            const QString shown = Shown(Control<QWidget>(words[1]));
            if (shown == wanted)
                return true;
            why = QStringLiteral("it shows \"%1\"").arg(shown);
            return false;
        }
        if (command == QLatin1String("print-rows")) {
            // Walks the device list in its own order, with rows the filter hides included.
            const TDeviceList& list = FWindow.DeviceList();
            for (std::size_t i = 0; i < list.Count(); ++i) {
                const TDevInfo& d = list.At(i);
                const std::string_view caption = FamilyCaption(d.DevType);
                Out(QStringLiteral("row\t%1\t%2\t%3\t%4\t%5")
                        .arg(QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size())), DeviceText(d.Name),
                             DeviceText(d.IP))
                        .arg(d.HttpPort)
                        .arg(DeviceText(d.Mac)));
            }
            return true;
        }
        if (command == QLatin1String("filter")) {
            // Same clearing as the text command; then each character goes as a press only, with
            // Key_unknown and the character as the event's text.
            FWindow.edFilter->setFocus();
            FWindow.edFilter->selectAll();
            QKeyEvent erase(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(FWindow.edFilter, &erase);
            const QString text = words.size() > 1 ? line.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty) : QString();
            for (const QChar c : text) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(FWindow.edFilter, &press);
            }
            // Lets the window react to the changed filter before the next command.
            QCoreApplication::processEvents();
            return true;
        }
        if (command == QLatin1String("print-view")) {
            // The view's model, so only the rows shown, in the order shown.
            QAbstractItemModel* view = FWindow.ListView->model();
            for (int r = 0; r < view->rowCount(); ++r) {
                QStringList cells{QStringLiteral("view")};
                for (int c = 0; c < view->columnCount(); ++c)
                    cells << view->index(r, c).data().toString();
                cells << view->index(r, 0).data(Qt::ToolTipRole).toString().section(QLatin1Char('\n'), 0, 0);
                // Marks are bit flags; a row may carry both, printed as "unreachable,clash".
                const int marks = view->index(r, 0).data(kMarksRole).toInt();
                QStringList names;
                if (marks & kMarkUnreachable)
                    names << QStringLiteral("unreachable");
                if (marks & kMarkClash)
                    names << QStringLiteral("clash");
                cells << names.join(QLatin1Char(','));
                Out(cells.join(QLatin1Char('\t')));
            }
            return true;
        }
        if (command == QLatin1String("tooltip") && need(1)) {
            const std::optional<int> row = RowOf(words[1]);
            if (!row) {
                why = QStringLiteral("no such row");
                return false;
            }
            // Reads the list model at the list row, not the view, so a row the filter hides still
            // has its tooltip printed.
            const QString tip = FWindow.ListModel().index(*row, 0).data(Qt::ToolTipRole).toString();
            Out(QStringLiteral("tooltip: ") + tip.split(QLatin1Char('\n')).join(QStringLiteral(" | ")));
            return true;
        }
        if (command == QLatin1String("menu") && need(1)) {
            // The menu's script names for the window's actions; an unknown name falls out of the
            // loop.
            const std::pair<const char*, QAction*> actions[] = {{"copy-ip", FWindow.actCopyIP},
                                                                {"copy-url", FWindow.actCopyUrl},
                                                                {"copy-row", FWindow.actCopyRow},
                                                                {"open", FWindow.actOpenPage}};
            for (const auto& [name, action] : actions) {
                if (words[1] == QLatin1String(name)) {
                    action->trigger();
                    return true;
                }
            }
            why = QStringLiteral("no such menu entry");
            return false;
        }
        if (command == QLatin1String("print-clipboard")) {
            Out(QStringLiteral("clipboard=") + QGuiApplication::clipboard()->text());
            return true;
        }
        if (command == QLatin1String("wait-status")) {
            // Ends only when the window has a follow-up and it reports Done; the status text is
            // printed either way.
            const bool ended = WaitUntil([&] { return FWindow.FollowUp() && FWindow.FollowUp()->Done(); }, Seconds(words, 1));
            Out(QStringLiteral("status: ") + FWindow.lblFollowUp->text());
            if (!ended)
                why = QStringLiteral("the follow-up has not ended");
            return ended;
        }
        if (command == QLatin1String("diagnostics")) {
            FWindow.ShowDiagnostics();
            return true;
        }
        if (command == QLatin1String("grab") && need(1)) {
            // Handles pending events so the picture shows the window's latest state.
            QCoreApplication::processEvents();
            if (FWindow.grab().save(words[1]))
                return true;
            why = QStringLiteral("cannot write the picture");
            return false;
        }
        if (command == QLatin1String("measure") && need(1)) {
            Measure(Seconds(words, 1));
            return true;
        }
        if (command == QLatin1String("upgrade") && need(2)) {
            if (FWindow.btnUpgrade->isHidden() || !FWindow.btnUpgrade->isEnabled()) {
                why = QStringLiteral("no upgrade for the selected device");
                return false;
            }
            // words.value(3) is empty when no PNG is given, and then no picture is taken.
            return Upgrade(words[1], words[2] == QLatin1String("web"), words.value(3), why);
        }
        if (command == QLatin1String("sleep") && need(1)) {
            // Milliseconds, clamped to 0..600000.
            Pause(std::clamp<qint64>(words[1].toLongLong(), 0, kMaxWaitSeconds * 1000));
            return true;
        }
        // why may already say "too few words", set by need.
        if (why.isEmpty())
            why = QStringLiteral("unknown command");
        return false;
    }

    // The longest time the event loop did not come round, sampled by a 5 ms timer.
    void Measure(qint64 ms)
    {
        // The lambda captures these locals by reference; the sampler is stopped before they go out
        // of scope.
        QElapsedTimer clock;
        QElapsedTimer since;
        qint64 longest = 0;
        qint64 ticks = 0;
        QTimer sampler;
        sampler.setTimerType(Qt::PreciseTimer);
        sampler.setInterval(5);
        connect(&sampler, &QTimer::timeout, this, [&] {
            // The gap since the previous tick: near 5 ms when the loop keeps up, larger while it
            // is busy elsewhere.
            longest = std::max(longest, since.elapsed());
            since.restart();
            ++ticks;
        });
        clock.start();
        since.start();
        sampler.start();
        // The engine's cycle counter before and after gives the discovery cycles run during the
        // wait.
        const int before = FWindow.Engine().Cycle();
        WaitUntil([] { return false; }, ms);
        sampler.stop();
        Out(QStringLiteral("measure: seconds=%1 cycles=%2 rows=%3 longest-stall-ms=%4 samples=%5 rss-kb=%6")
                .arg(static_cast<double>(clock.elapsed()) / 1000.0)
                .arg(FWindow.Engine().Cycle() - before)
                .arg(FWindow.DeviceList().Count())
                .arg(longest)
                .arg(ticks)
                .arg(ResidentKb()));
    }

    // Runs one upgrade through the window's button (which returns once the dialog has closed),
    // timing the event loop's longest stall meanwhile.
    bool Upgrade(const QString& path, bool web, const QString& picture, QString& why)
    {
        // Reset so that Started, Grabbed and Outcome of an earlier upgrade do not carry over.
        FUpgrade = TUpgradeRun{};
        FUpgrade.Path = path;
        FUpgrade.Web = web;
        FUpgrade.Picture = picture;
        FUpgrade.Wanted = true;
        QElapsedTimer since;
        qint64 longest = 0;
        QTimer sampler;
        sampler.setTimerType(Qt::PreciseTimer);
        sampler.setInterval(5);
        connect(&sampler, &QTimer::timeout, this, [&] {
            longest = std::max(longest, since.elapsed());
            since.restart();
        });
        QElapsedTimer clock;
        clock.start();
        since.start();
        sampler.start();
        // Returns only after the dialog has closed; meanwhile AnswerDialogs answers the account
        // dialog and DriveUpgrade works the upgrade dialog.
        FWindow.btnUpgrade->click();
        const std::size_t rowsAfter = FWindow.DeviceList().Count(); // before any answer to the new search
        sampler.stop();
        // Cleared so that any later upgrade dialog is dismissed by DriveUpgrade instead of
        // started.
        FUpgrade.Wanted = false;
        const QString outcome = FUpgrade.Outcome.isEmpty() ? QStringLiteral("none") : FUpgrade.Outcome;
        Out(QStringLiteral("upgrade: %1 seconds=%2 longest-stall-ms=%3 picture=%4 rows-after=%5")
                .arg(outcome)
                .arg(static_cast<double>(clock.elapsed()) / 1000.0)
                .arg(longest)
                .arg(FUpgrade.Grabbed ? QStringLiteral("yes") : QStringLiteral("no"))
                .arg(rowsAfter));
        if (outcome == QLatin1String("success"))
            return true;
        why = QStringLiteral("the upgrade ended: %1").arg(outcome);
        return false;
    }

    // Called on every answerer tick while the upgrade dialog is the active modal widget; Started
    // limits the setup to the first tick, and later ticks only check whether to close it.
    void DriveUpgrade(TfrmUpgradeSoft* dialog)
    {
        if (!FUpgrade.Wanted) {
            // An upgrade dialog the script did not ask for is dismissed with BitBtn3.
            dialog->BitBtn3->click();
            return;
        }
        if (!FUpgrade.Started) {
            FUpgrade.Started = true;
            Out(QStringLiteral("dialog: upgrade %1").arg(FUpgrade.Path));
            dialog->Edit1->setText(FUpgrade.Path);
            (FUpgrade.Web ? dialog->RadioButton2 : dialog->RadioButton1)->setChecked(true);
            // Records the outcome as the word printed by Upgrade; a failure is reported as
            // "cancelled" when the result says so.
            connect(dialog, &TfrmUpgradeSoft::UpgradeEnded, this, [this](const TUpgradeResult& result) {
                switch (result.Outcome) {
                case UpgradeOutcome::Success: FUpgrade.Outcome = QStringLiteral("success"); break;
                case UpgradeOutcome::UnusableFile: FUpgrade.Outcome = QStringLiteral("unusable-file"); break;
                case UpgradeOutcome::Nothing: FUpgrade.Outcome = QStringLiteral("nothing"); break;
                case UpgradeOutcome::Failure:
                    FUpgrade.Outcome = result.Cancelled ? QStringLiteral("cancelled") : QStringLiteral("failure");
                    break;
                }
            });
            if (!FUpgrade.Picture.isEmpty()) {
                // The picture is taken halfway through the sending, as the user sees it then.
                connect(dialog->ProgressBar1, &QProgressBar::valueChanged, this, [this, dialog](int value) {
                    // Grabs at most once, while the bar is between 25 and 75 and the dialog runs;
                    // Grabbed takes the save's result, so a failed save can try again on a later
                    // value.
                    if (FUpgrade.Grabbed || value < 25 || value > 75 || !dialog->Running())
                        return;
                    FUpgrade.Grabbed = dialog->grab().save(FUpgrade.Picture);
                });
            }
            // BitBtn2 starts the upgrade with the path and kind just set.
            dialog->BitBtn2->click();
            return;
        }
        // Both must hold: the dialog has stopped running and UpgradeEnded has already given an
        // outcome.
        if (!dialog->Running() && !FUpgrade.Outcome.isEmpty())
            dialog->BitBtn3->click(); // it ended without success: the dialog goes too
    }

    void AnswerDialogs()
    {
        // Only the active modal widget is answered, one per tick; a nested dialog is answered
        // before the one below it.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* upgrade = qobject_cast<TfrmUpgradeSoft*>(modal)) {
            DriveUpgrade(upgrade);
        } else if (auto* account = qobject_cast<TfrmAuthInput*>(modal)) {
            Out(QStringLiteral("dialog: account %1").arg(account->edUser->text()));
            // The account fields are left as the dialog filled them.
            account->btnOK->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Out(QStringLiteral("message: %1").arg(box->text()));
            // Yes is preferred over OK; a box with neither is closed.
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (yes != nullptr)
                yes->click();
            else if (ok != nullptr)
                ok->click();
            else
                box->close();
        } else if (auto* diagnostics = qobject_cast<TfrmDiagnostics*>(modal)) {
            for (const QString& line : diagnostics->Report().split(QLatin1Char('\n')))
                if (!line.isEmpty())
                    Out(QStringLiteral("diagnostics: ") + line);
            diagnostics->btnClose->click();
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            // Prints the name the dialog proposed before it is replaced.
            Out(QStringLiteral("dialog: save %1").arg(files->selectedFiles().value(0)));
            // What a user types into the name field of the folder shown.
            files->setDirectory(QFileInfo(FExportPath).absolutePath());
            // The name field is looked up by Qt's own object name; when it is not there, the whole
            // path goes to selectFile instead.
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(FExportPath).fileName());
            else
                files->selectFile(FExportPath);
            static_cast<QDialog*>(files)->accept();
        }
    }

    // One script upgrade's state, written by Upgrade and by the timer-driven DriveUpgrade and its
    // connections. Outcome stays empty until the dialog reports an end; Grabbed tells whether the
    // picture was saved.
    struct TUpgradeRun {
        bool Wanted = false; // the script's upgrade command is running
        bool Started = false;
        bool Web = false;
        bool Grabbed = false;
        QString Path;
        QString Picture;
        QString Outcome;
    };

    TfrmMain& FWindow;
    TUpgradeRun FUpgrade;
    QString FPath;
    // Set by the export command and read when a file dialog is answered; empty until an export is
    // run.
    QString FExportPath;
    QTimer FAnswerer;
};

} // namespace

void StartWindowScript(TfrmMain& window, const QString& path)
{
    // Owned by the window through its parent.
    auto* script = new TWindowScript(window, path);
    // The zero-time single shot runs Run once the event loop starts; with the script as context it
    // does not fire if the script is gone.
    QTimer::singleShot(0, script, [script] { script->Run(); });
}

} // namespace ipcam
