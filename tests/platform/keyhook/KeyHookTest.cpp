// The application-wide key hook: each press reported once with its virtual-key code
// and state, consumed keys kept from the focused control, removal stops the reports.
#include "keyhook/KeyHook.h"
#include "support/QtTestApp.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace KeyHookTest_cpp {

namespace {
struct Report {
    int code, vk, state;
};
QList<Report> g_reports;
bool g_consumeNext = false;

void record(int32_t code, int32_t vk, int32_t state) {
    g_reports.append({code, vk, state});
    if (g_consumeNext)
        KeyBoardHookConsumeKey();
}

struct HookFixture : ::testing::Test {
    void SetUp() override {
        EnsureTestApp();
        g_reports.clear();
        g_consumeNext = false;
        window.resize(300, 100);
        auto* layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        layout->addWidget(edit);
        window.show();
        edit->setFocus();
        ASSERT_TRUE(SetKeyBoardHook2(&record));
    }
    void TearDown() override { DelKeyBoardHook(); }
    QWidget window;
    QLineEdit* edit = nullptr;
};
} // namespace

TEST(KeyHookCodes, VirtualKeysOfTheShortcutTables) {
    const struct {
        int qt;
        bool keypad;
        int vk;
    } cases[] = {
        {Qt::Key_A, false, 65},         {Qt::Key_Z, false, 90},      {Qt::Key_Delete, false, 46},
        {Qt::Key_Space, false, 32},     {Qt::Key_Home, false, 36},   {Qt::Key_End, false, 35},
        {Qt::Key_Left, false, 37},      {Qt::Key_Down, false, 40},   {Qt::Key_Escape, false, 27},
        {Qt::Key_Return, false, 13},    {Qt::Key_Enter, true, 13},   {Qt::Key_Equal, false, 187},
        {Qt::Key_Plus, false, 187},     {Qt::Key_Minus, false, 189}, {Qt::Key_Slash, false, 191},
        {Qt::Key_Slash, true, 111},     {Qt::Key_F5, false, 116},    {Qt::Key_5, true, 101},
        {Qt::Key_Dead_Acute, false, 0}, {Qt::Key_unknown, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyhook::VirtualKeyOf(c.qt, c.keypad), c.vk) << c.qt;
}

TEST(KeyHookCodes, StateBitsOfModifiersAndButtons) {
    EXPECT_EQ(keyhook::StateBits(Qt::NoModifier, Qt::NoButton), 0);
    EXPECT_EQ(keyhook::StateBits(Qt::ControlModifier | Qt::ShiftModifier, Qt::NoButton),
              kKeyHookCtrl | kKeyHookShift);
    EXPECT_EQ(keyhook::StateBits(Qt::AltModifier, Qt::LeftButton | Qt::MiddleButton),
              kKeyHookAlt | kKeyHookLeftButton | kKeyHookMiddleButton);
}

TEST_F(HookFixture, EachPressIsReportedOnceAndStillTyped) {
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_X);
    ASSERT_EQ(g_reports.size(), 2);
    EXPECT_EQ(g_reports[0].code, 0);
    EXPECT_EQ(g_reports[0].vk, 66);
    EXPECT_EQ(g_reports[0].state, kKeyHookCtrl);
    EXPECT_EQ(g_reports[1].vk, 88);
    EXPECT_EQ(g_reports[1].state, 0);
    EXPECT_EQ(edit->text(), QStringLiteral("x")); // not consumed: the field got it
}

TEST_F(HookFixture, AutoRepeatIsMarked) {
    QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_Space, ' ', Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(edit, &repeat);
    ASSERT_EQ(g_reports.size(), 2);
    EXPECT_FALSE(g_reports[0].state & kKeyHookRepeat);
    EXPECT_TRUE(g_reports[1].state & kKeyHookRepeat);
}

TEST_F(HookFixture, ConsumedKeyNeverReachesTheFocusedControl) {
    g_consumeNext = true;
    QTest::keyClick(edit, Qt::Key_Q);
    EXPECT_EQ(g_reports.size(), 1);
    EXPECT_TRUE(edit->text().isEmpty());
    g_consumeNext = false;
    QTest::keyClick(edit, Qt::Key_Q);
    EXPECT_EQ(edit->text(), QStringLiteral("q"));
}

// A key held down after its press gave a command (Alt+E putting the focus into a subtitle's words):
// its repeats are reported but never typed, even where the callback passes them over, until the
// key is let go; a repeat of a key whose press gave nothing is typed as before.
TEST_F(HookFixture, RepeatsOfAKeyThatGaveACommandAreNeverTyped) {
    ulong clock = 1000; // each event at its own time, as the system stamps them
    auto press = [&](Qt::Key k, Qt::KeyboardModifiers m, const QString& text, bool repeat) {
        QKeyEvent e(QEvent::KeyPress, k, m, text, repeat);
        e.setTimestamp(clock += 40);
        QApplication::sendEvent(edit, &e);
    };
    auto release = [&](Qt::Key k, Qt::KeyboardModifiers m, const QString& text, bool repeat) {
        QKeyEvent e(QEvent::KeyRelease, k, m, text, repeat);
        e.setTimestamp(clock += 40);
        QApplication::sendEvent(edit, &e);
    };
    g_consumeNext = true; // the first press gives a command
    press(Qt::Key_E, Qt::AltModifier, QStringLiteral("e"), false);
    g_consumeNext = false; // the repeats give nothing (the panel is open by then)
    for (int i = 0; i < 3; ++i) {
        release(Qt::Key_E, Qt::AltModifier, QStringLiteral("e"), true); // as X sends a repeat
        press(Qt::Key_E, Qt::AltModifier, QStringLiteral("e"), true);
    }
    press(Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), true); // Alt let go first
    // With detectable auto-repeat the system sends presses alone, not marked as repeats.
    press(Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), false);
    EXPECT_EQ(g_reports.size(), 6) << "each repeat is reported";
    EXPECT_TRUE(edit->text().isEmpty()) << edit->text().toStdString();
    release(Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), false);
    // Let go: the next press is typed, and so are the repeats of a key that gave nothing.
    press(Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), false);
    press(Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), true);
    release(Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), false);
    EXPECT_EQ(edit->text(), QStringLiteral("ee"));
    // Another key pressed while one is held takes over: the held key's repeats are its own again.
    g_consumeNext = true;
    press(Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"), false);
    g_consumeNext = false;
    press(Qt::Key_W, Qt::NoModifier, QStringLiteral("w"), false);
    press(Qt::Key_W, Qt::NoModifier, QStringLiteral("w"), true);
    EXPECT_EQ(edit->text(), QStringLiteral("eeww"));
}

// On a busy machine X's repeats of a held key come unmarked: a release and a press of the key at
// one time. The press is a repeat all the same, never typed; a press at a later time is a new one.
TEST_F(HookFixture, UnmarkedRepeatsFromTheSystemAreRepeatsStill) {
    constexpr quint32 kScanT = 28; // the key's code from the system (a synthesized key has none)
    auto send = [&](QEvent::Type type, ulong time, quint32 scan) {
        QKeyEvent e(type, Qt::Key_T, Qt::NoModifier, scan, 't', 0, QStringLiteral("t"), false);
        e.setTimestamp(time);
        QApplication::sendEvent(edit, &e);
    };
    g_consumeNext = true; // T inserts a subtitle and puts the focus into its words
    send(QEvent::KeyPress, 1000, kScanT);
    g_consumeNext = false;
    for (ulong t : {1500, 1540, 1580}) {
        send(QEvent::KeyRelease, t, kScanT);
        send(QEvent::KeyPress, t, kScanT);
    }
    EXPECT_TRUE(edit->text().isEmpty()) << edit->text().toStdString();
    // Let go, then pressed again: typed. A synthesized key (no code from the system) at the
    // release's time is no repeat either.
    send(QEvent::KeyRelease, 1600, kScanT);
    send(QEvent::KeyPress, 1700, kScanT);
    EXPECT_EQ(edit->text(), QStringLiteral("t"));
    g_consumeNext = true;
    send(QEvent::KeyPress, 1800, 0);
    g_consumeNext = false;
    send(QEvent::KeyRelease, 1900, 0);
    send(QEvent::KeyPress, 1900, 0);
    EXPECT_EQ(edit->text(), QStringLiteral("tt"));
}

TEST_F(HookFixture, RemovedHookReportsNothingAndReinstallReplacesTheCallback) {
    DelKeyBoardHook();
    EXPECT_FALSE(KeyBoardHookInstalled());
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_TRUE(g_reports.isEmpty());
    DelKeyBoardHook(); // harmless twice
    EXPECT_FALSE(SetKeyBoardHook2(nullptr));
    ASSERT_TRUE(SetKeyBoardHook2(&record));
    ASSERT_TRUE(SetKeyBoardHook2(&record)); // a second install keeps one filter
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(g_reports.size(), 1);
}

} // namespace KeyHookTest_cpp
