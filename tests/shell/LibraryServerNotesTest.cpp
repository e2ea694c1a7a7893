// What an empty library tab says once its kind has loaded from a named catalogue server: Media ›
// Openings, with nothing of the kind on this computer, tells that the server has nothing (it
// answers empty lists), or that it did not answer (its port is closed, or it accepts and never
// says a word). While a load has not run to its end nothing is said: a library freed for a reopened
// project is empty until its reload has run, and says nothing meanwhile.
#include "shell/LanguageFiles.h"
#include "shell/LibraryWindow.h"
#include "support/LoopbackHttpServer.h"
#include "widgets/FormSupport.h"

#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace LibraryServerNotesTest_cpp {

using namespace editing;
using testsupport::HttpReply;
using testsupport::HttpRequest;

namespace {

// Counts the times a widget is shown.
struct ShowCounter : QObject {
    int shown = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

struct ServerNotes : CatalogueWindow {
    // Openings: nothing on this computer yet.
    void prepareCache() override {
        const QString folder = MaterialCacheFolder(root, NET_KIND_OPENING);
        QFile::remove(folder + "category.json");
        QFile::remove(folder + "SaveList_1.json");
    }
    // The address the catalogue is named with (the test's server unless a case names another).
    virtual QString serverUrl() { return server.baseUrl(); }
    void beforeShow() override {
        const QString base = serverUrl();
        w->m_netMaterials->SetConfigSource([base] {
            TNetMaterialConfig c = DefaultNetMaterialConfig();
            c.strStarterRoot.clear();
            c.strBaseUrl = base;
            // A server that never answers is given up after a few seconds here.
            c.nConnectTimeoutMs = 1000;
            c.nPrimaryTimeoutMs = 1500;
            c.nReadTimeoutMs = 1500;
            return c;
        });
    }
    TNetMaterialPanel* openings() { return w->findChild<TNetMaterialPanel*>("sbVideoHead"); }
    // Media › Openings clicked; true once the kind's load has ended.
    bool chooseOpenings() {
        g_strLangFile = LanguageDir() + "English.ini";
        auto* bar = w->findChild<QWidget*>("pnMediaSubTabs");
        if (!bar)
            return false;
        QTest::mouseClick(bar->findChild<QWidget*>("btnTabVideoHead"), Qt::LeftButton);
        return QTest::qWaitFor([&] { return !w->m_netMaterials->IsKindLoading(NET_KIND_OPENING); }, 30000);
    }
    // The panel is empty and its line says the text of the key, over the grid.
    void expectNote(const char* key) {
        TNetMaterialPanel* p = openings();
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->ShownTiles().isEmpty());
        QLabel* note = p->NoCatalogueNote();
        ASSERT_TRUE(QTest::qWaitFor([&] { return note->isVisible(); }, 2000)) << key;
        const QString text = FormText("frmMain", QLatin1String(key));
        EXPECT_NE(text, "???");
        EXPECT_EQ(note->text(), text);
        EXPECT_TRUE(p->Grid()->geometry().contains(note->geometry().topLeft()));
        EXPECT_GT(note->height(), 0);
    }
};

// Every request answered, with nothing in it.
struct EmptyServer : ServerNotes {
    void prepareCache() override {
        ServerNotes::prepareCache();
        server.setOverride([](const HttpRequest& r) {
            if (r.method != "POST")
                return HttpReply{404, "text/html", "<h1>404</h1>"};
            return HttpReply{200, "application/json", R"({"code":0,"data":[]})"};
        });
    }
};

// Nothing listens on the named port.
struct GoneServer : ServerNotes {
    QString serverUrl() override {
        return QStringLiteral("http://127.0.0.1:%1").arg(testsupport::LoopbackHttpServer::refusingPort());
    }
};

// A socket that listens, so connections are made, but never reads or writes a byte.
struct StalledServer : ServerNotes {
    int fd = -1;
    int port = 0;
    QString serverUrl() override {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
            ::listen(fd, 16) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    }
    void TearDown() override {
        ServerNotes::TearDown();
        if (fd >= 0)
            ::close(fd);
    }
};

// A library freed as a reopen frees it (no server named): its music tab had a piece from the cache.
struct ReopenedLibrary : LibraryWindow {};

} // namespace

TEST_F(EmptyServer, TheOpeningsTabSaysTheServerHasNothing) {
    ASSERT_TRUE(chooseOpenings());
    EXPECT_FALSE(server.requestsTo("/api/v2/category").empty()) << "the server was asked";
    expectNote("strCatalogueServerEmpty");
}

TEST_F(GoneServer, TheOpeningsTabSaysTheServerDidNotAnswer) {
    ASSERT_TRUE(chooseOpenings());
    expectNote("strCatalogueServerNoAnswer");
}

TEST_F(StalledServer, TheOpeningsTabSaysNothingWhileAskingThenThatTheServerDidNotAnswer) {
    ASSERT_GT(port, 0);
    auto* bar = w->findChild<QWidget*>("pnMediaSubTabs");
    ASSERT_TRUE(bar);
    g_strLangFile = LanguageDir() + "English.ini";
    QTest::mouseClick(bar->findChild<QWidget*>("btnTabVideoHead"), Qt::LeftButton);
    TNetMaterialPanel* p = openings();
    ASSERT_TRUE(p);
    // While the server holds its answer the panel says it is asking, nothing else.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->AskingNote()->isVisible(); }, 10000));
    EXPECT_FALSE(p->NoCatalogueNote()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->m_netMaterials->IsKindLoading(NET_KIND_OPENING); }, 30000));
    EXPECT_FALSE(p->AskingNote()->isVisible());
    expectNote("strCatalogueServerNoAnswer");
}

TEST_F(ReopenedLibrary, AnEmptiedTabSaysNothingUntilItsReloadHasRun) {
    clickTab("lblTabMusic", 6, 4, 1);
    TNetMaterialPanel* music = panel(4);
    QLabel* note = music->NoCatalogueNote();
    EXPECT_FALSE(note->isVisible());
    ShowCounter shows;
    note->installEventFilter(&shows);

    w->FreeAllMaterialCtrl(); // what a reopen does before the project's library loads again
    EXPECT_TRUE(w->m_netMaterials->Tiles(4).isEmpty());
    // The panel is laid out again meanwhile (the window is resized as the project opens).
    music->resize(music->width() - 10, music->height());
    QCoreApplication::processEvents();
    EXPECT_FALSE(note->isVisible()) << "the empty tab spoke before its reload";

    clickTab("lblTabMusic", 6, 4, 1);
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(shows.shown, 0);
    note->removeEventFilter(&shows);
}

} // namespace LibraryServerNotesTest_cpp
