/*
 * Gives the window shell's shared variables their start values, and holds the edit marker and the
 * tick clock that go with them. The variables are plain globals without a lock.
 */
#include "shell/ShellGlobals.h"

#include <QElapsedTimer>

int32_t g_nTitleBarHeight = 36;
int64_t g_nStartTick = 0;
int32_t g_nMinFormWidth = 1200;
int32_t g_nMinFormHeight = 680;
QString g_strUserLocaleLang;
bool g_bHasYaHeiFont = false;
const QString g_strUIFontName = QStringLiteral("微软雅黑");
LongBool g_bMakerCompany = 0;

QString g_strUILangCode = QStringLiteral("zh-CN");

QString g_strSaveDir;
QString g_strSaveCompressDir;
bool g_bSaveLineCount = false;
int32_t g_nSettingsTextTrackCount = 1;
int32_t g_nSettingsMusicTrackCount = 1;
int32_t g_arrTimeLineColor[8] = {986378, 986378, 986378, 986378, 986378, 986378, 986378, 986378};
QString g_strDefaultVideoName = QStringLiteral("MyVideo");
QString g_strDefaultAudioName = QStringLiteral("MyAudio");
QString g_strAllMaterial = QStringLiteral("All");
QString g_strDefaultSubtitle = QStringLiteral("Subtitle");
QString g_strFavorites = QStringLiteral("Favorites");
QString g_strNoNameProject = QStringLiteral("???");

bool g_bProjectChanged = false;
uint64_t g_nProjectEdits = 0;
bool g_bUserActed = false;
bool g_bDestroying = false;

void MarkProjectChanged() {
    // Flag and count move together: a save that took its snapshot at count 5 and finds 6 when it
    // ends can tell that an edit came between.
    g_bProjectChanged = true;
    ++g_nProjectEdits;
}

int64_t GetTickCount() {
    // Started by the first call, which therefore returns about 0; later calls measure from there.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}
