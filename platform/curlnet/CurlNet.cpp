/*
 * Runs blocking HTTP transfers on libcurl and reports their outcome as values. Post, Get and
 * Download all go through perform, which makes a fresh handle, feeds the reply into a string or a
 * FILE and translates libcurl's result. The functions with the CURL_ prefix wrap these for callers
 * that use plain C strings and buffers, adding time-outs kept in two process-wide atomics. Such a
 * caller may change the time-outs from another thread; a request reads them once as it begins.
 */
#include "curlnet/CurlNet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <mutex>

namespace curlnet {

// Concurrent first callers wait here until the set-up has finished, so none of them makes a handle
// too early.
void EnsureGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

// Where the body goes, and how much of it may come.
struct BodySink {
    std::string* text = nullptr;
    FILE* file = nullptr;
    int64_t maxBytes = 0;
    int64_t taken = 0;
    bool tooLarge = false;
};

size_t takeBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t n = size * count;
    // The chunk that would pass the limit is refused whole: with maxBytes 1000 and 900 taken, 200
    // more bytes end the transfer, while 100 more still fit.
    if (sink->maxBytes > 0 && sink->taken + int64_t(n) > sink->maxBytes) {
        sink->tooLarge = true;
        return 0; // libcurl ends the transfer with a write error
    }
    sink->taken += int64_t(n);
    if (sink->file)
        return std::fwrite(data, 1, n, sink->file);
    sink->text->append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    const auto* options = static_cast<const HttpOptions*>(user);
    if (options->progress)
        options->progress(int64_t(now), int64_t(total));
    // Any value but 0 makes libcurl abort the transfer, which is how cancel takes effect.
    return options->cancel && options->cancel->load() ? 1 : 0;
}

// One transfer. post: body to send (nullptr for GET). sink: string or FILE.
HttpResult perform(const std::string& url, const std::string* post, const HttpOptions& options,
                   std::string* text, FILE* file) {
    EnsureGlobalInit();
    HttpResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "curl_easy_init failed";
        return result;
    }
    char errorText[CURL_ERROR_SIZE] = {0};
    // libcurl writes into this buffer during the transfer, so it has to outlive the handle's use.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for time-outs, which are unsuited to a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    if (options.connectTimeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    if (options.timeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.timeoutMs);
    if (options.lowSpeedBytes > 0 && options.lowSpeedSeconds > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytes);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
    }
    // A reply announcing more than the limit is refused before its body comes.
    if (options.maxBytes > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBytes));
    if (options.cookies)
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    if (!options.userAgent.empty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent.c_str());
    // libcurl keeps only the pointer to this list, so it is freed after the transfer.
    curl_slist* headers = nullptr;
    for (const std::string& h : options.headers)
        headers = curl_slist_append(headers, h.c_str());
    // libcurl would otherwise add "Expect: 100-continue" to larger bodies.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The body is not copied either; the caller's string must stay unchanged until perform
        // returns. The explicit size lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(post->size()));
    }
    BodySink sink;
    sink.text = text;
    sink.file = file;
    sink.maxBytes = options.maxBytes;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, takeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // Progress reporting is off by default, and without it neither progress nor cancel would work.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &options);

    const CURLcode code = curl_easy_perform(curl);
    // An HTTP error such as 404 still gives CURLE_OK here, because the exchange completed; ok()
    // therefore checks the status as well.
    result.curlCode = int(code);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    char* contentType = nullptr;
    // The string belongs to the handle, so it is copied before the cleanup.
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        result.contentType = contentType;
    curl_off_t announced = -1, received = 0;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
    result.announcedLength = int64_t(announced);
    result.receivedLength = int64_t(received);
    // The limit can be hit by the announced length or by counting in takeBody. Both are reported
    // under the same code, whichever libcurl returned.
    if (code == CURLE_FILESIZE_EXCEEDED || sink.tooLarge) {
        result.tooLarge = true;
        result.curlCode = int(CURLE_FILESIZE_EXCEEDED);
        result.error = "the reply is larger than " + std::to_string(options.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        result.error = errorText[0] ? errorText : curl_easy_strerror(code);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

} // namespace

HttpResult Post(const std::string& url, const std::string& body, const HttpOptions& options) {
    std::string text;
    HttpResult r = perform(url, &body, options, &text, nullptr);
    // The text is handed over on failure too, so body may hold an error page or part of a reply.
    r.body = std::move(text);
    return r;
}

HttpResult Get(const std::string& url, const HttpOptions& options) {
    std::string text;
    HttpResult r = perform(url, nullptr, options, &text, nullptr);
    r.body = std::move(text);
    return r;
}

// The final path is touched only by the rename, after the transfer, the length check and the close
// have all succeeded.
HttpResult Download(const std::string& url, const std::string& path, const HttpOptions& options) {
    const std::string part = path + ".part";
    FILE* file = std::fopen(part.c_str(), "wb");
    if (!file) {
        HttpResult r;
        r.error = "cannot write " + part;
        return r;
    }
    HttpResult r = perform(url, nullptr, options, nullptr, file);
    // Buffered data may reach the disk only at the close, so its result counts as part of the
    // write.
    const bool written = std::fclose(file) == 0;
    // An announced length of -1 means there is nothing to compare with.
    if (r.ok() && r.announcedLength >= 0 && r.announcedLength != r.receivedLength) {
        r.curlCode = int(CURLE_PARTIAL_FILE);
        r.error = "the reply is shorter or longer than announced";
    }
    if (r.ok() && written && std::rename(part.c_str(), path.c_str()) == 0)
        return r;
    std::remove(part.c_str());
    // Still ok here means that the transfer was good and the close or rename failed, so the result
    // is turned into a write error.
    if (r.ok()) {
        r.curlCode = int(CURLE_WRITE_ERROR);
        r.error = "cannot write " + path;
    }
    return r;
}

// "A:1;B:  2;;C" gives "A: 1" and "B: 2"; the empty part and the one without a colon are dropped,
// as is a part with no name. Only the first colon splits, so a value may contain colons but no
// semicolon.
std::vector<std::string> SplitHeaderText(const std::string& headerText) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= headerText.size()) {
        size_t end = headerText.find(';', start);
        if (end == std::string::npos)
            end = headerText.size();
        const std::string part = headerText.substr(start, end - start);
        const size_t colon = part.find(':');
        if (colon != std::string::npos && colon > 0) {
            size_t value = colon + 1;
            while (value < part.size() && part[value] == ' ')
                ++value;
            lines.push_back(part.substr(0, colon) + ": " + part.substr(value));
        }
        // After the last part this passes the end of the text and ends the loop.
        start = end + 1;
    }
    return lines;
}

} // namespace curlnet

namespace {
std::atomic<long> g_connectTimeoutMs{5000};
std::atomic<long> g_timeoutMs{10000};

// The remaining options keep their defaults, among them the low-speed limit and no cap on the body
// size.
curlnet::HttpOptions libraryOptions() {
    curlnet::HttpOptions o;
    o.connectTimeoutMs = g_connectTimeoutMs.load();
    o.timeoutMs = g_timeoutMs.load();
    return o;
}
} // namespace

bool CURL_Init() {
    curlnet::EnsureGlobalInit();
    return true;
}

void CURL_SetTimeouts(long connectTimeoutMs, long timeoutMs) {
    g_connectTimeoutMs = connectTimeoutMs;
    g_timeoutMs = timeoutMs;
}

char* CURL_PostDataWithHeader(const char* url, const char* headerText, const char* body, int32_t* length) {
    if (length)
        *length = 0;
    if (!url || !length)
        return nullptr;
    curlnet::HttpOptions o = libraryOptions();
    o.headers = curlnet::SplitHeaderText(headerText ? headerText : "");
    const curlnet::HttpResult r = curlnet::Post(url, body ? body : "", o);
    // The length is returned as int32_t, so a body too long for it is refused rather than reported
    // with a wrong size.
    if (!r.ok() || r.body.empty() || r.body.size() > size_t(INT32_MAX))
        return nullptr;
    // One extra byte terminates the text and is not counted: a 5-byte reply takes 6 bytes and
    // gives length 5. The memory comes from malloc to match the free in CURL_FreeBuffer.
    char* buffer = static_cast<char*>(std::malloc(r.body.size() + 1));
    if (!buffer)
        return nullptr;
    std::memcpy(buffer, r.body.data(), r.body.size());
    buffer[r.body.size()] = 0;
    *length = int32_t(r.body.size());
    return buffer;
}

void CURL_FreeBuffer(char* buffer) {
    std::free(buffer);
}

int CURL_GetWebFileW(const char* url, const char* path) {
    if (!url || !path)
        return int(CURLE_BAD_FUNCTION_ARGUMENT);
    const curlnet::HttpResult r = curlnet::Download(url, path, libraryOptions());
    if (r.ok())
        return 0;
    // A curl code of 0 on a failed result means a completed exchange with a status outside 2xx, so
    // the status is returned, for example 404.
    return r.curlCode != 0 ? r.curlCode : int(r.status);
}
