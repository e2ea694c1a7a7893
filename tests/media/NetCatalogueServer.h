#pragma once
// A catalogue server for the tests, on the loopback HTTP server: it answers the four request
// addresses from tables the test fills, serves files (thumbnails) by path, and records every
// request. Unknown requests get 404.
#include "support/LoopbackHttpServer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <map>
#include <mutex>

namespace mdtest {

class NetCatalogueServer {
public:
    NetCatalogueServer() : m_server([this](const testsupport::HttpRequest& r) { return answer(r); }) {}

    QString baseUrl() const { return QString::fromStdString(m_server.baseUrl()); }
    testsupport::LoopbackHttpServer& http() { return m_server; }

    // Replies by address ("/api/v2/category", ...) and the body's "type" and category.
    void setCategories(const QString& type, const QByteArray& reply) { set("c|" + type, reply); }
    void setMaterialList(const QString& type, const QString& category, const QByteArray& reply) {
        set("m|" + type + "|" + category, reply);
    }
    void setAudioCategories(const QString& type, const QByteArray& reply) { set("ac|" + type, reply); }
    void setAudioList(const QString& type, const QString& category, const QByteArray& reply) {
        set("al|" + type + "|" + category, reply);
    }
    void setFile(const std::string& path, const std::string& contentType, const std::string& bytes) {
        std::lock_guard<std::mutex> g(m_lock);
        m_files[path] = {200, contentType, bytes};
    }
    // Replaces every answer (errors, stalls).
    void setOverride(std::function<testsupport::HttpReply(const testsupport::HttpRequest&)> f) {
        std::lock_guard<std::mutex> g(m_lock);
        m_override = std::move(f);
    }
    // Requests whose path is the given one.
    std::vector<testsupport::HttpRequest> requestsTo(const std::string& path) const {
        std::vector<testsupport::HttpRequest> out;
        for (const auto& r : m_server.requests())
            if (r.target == path)
                out.push_back(r);
        return out;
    }

private:
    void set(const QString& key, const QByteArray& reply) {
        std::lock_guard<std::mutex> g(m_lock);
        m_replies[key] = reply;
    }
    testsupport::HttpReply answer(const testsupport::HttpRequest& r) {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_override)
            return m_override(r);
        if (r.method == "GET") {
            const auto it = m_files.find(r.target);
            return it != m_files.end() ? it->second
                                       : testsupport::HttpReply{404, "text/html", "<h1>404</h1>"};
        }
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
        const QString type = body.value("type").toString();
        QString key;
        if (r.target == "/api/v2/category")
            key = "c|" + type;
        else if (r.target == "/api/v2/material")
            key = "m|" + type + "|" + body.value("category_id").toVariant().toString();
        else if (r.target == "/api/v1/typedata")
            key = "ac|" + type;
        else if (r.target == "/api/v1/appdata")
            key = "al|" + type + "|" + body.value("category").toString();
        const auto it = m_replies.find(key);
        if (it == m_replies.end())
            return {404, "text/html", "<h1>404</h1>"};
        return {200, "application/json", it->second.toStdString()};
    }

    mutable std::mutex m_lock;
    std::map<QString, QByteArray> m_replies;
    std::map<std::string, testsupport::HttpReply> m_files;
    std::function<testsupport::HttpReply(const testsupport::HttpRequest&)> m_override;
    testsupport::LoopbackHttpServer m_server;
};

// A small PNG picture.
inline QByteArray pngBytes() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers every category request with one category and every list request with one entry
// (a package for the material kinds, a file for the audio kinds).
inline void serveOneOfEverything(NetCatalogueServer& server) {
    const std::string base = server.baseUrl().toStdString();
    server.setOverride([base](const testsupport::HttpRequest& r) {
        if (r.target == "/api/v2/category" || r.target == "/api/v1/typedata")
            return testsupport::HttpReply{200, "application/json",
                                          "{\"code\":0,\"data\":[{\"id\":1,\"name\":\"c\",\"count\":1}]}"};
        return testsupport::HttpReply{200, "application/json",
                                      "{\"code\":0,\"data\":[{\"name\":\"m\",\"file_package\":\"" + base +
                                          "/p/m.zip\",\"file\":\"" + base + "/p/m.mp3\"}]}"};
    });
}

// {"code":0,"data":[...]} of the given entries.
inline QByteArray reply(const QJsonArray& data) {
    return QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson(QJsonDocument::Compact);
}

} // namespace mdtest
