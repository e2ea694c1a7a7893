#pragma once
// HTTP on libcurl for the online catalogue: POST of a request body, GET into memory and GET into
// a file. Only http and https are spoken (also on redirects). Every call returns a result:
// refusals, time-outs, HTTP error statuses and cancellations never throw. Safe on any thread;
// each call uses its own handle.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace curlnet {

struct HttpOptions {
    long connectTimeoutMs = 5000; // 0: libcurl's default
    long timeoutMs = 10000;       // the whole transfer; 0: none
    // A server that holds the connection open without sending ends the transfer: fewer than
    // lowSpeedBytes per second for lowSpeedSeconds in a row (either 0: no such limit).
    long lowSpeedBytes = 100;
    long lowSpeedSeconds = 30;
    // The most body bytes taken; the transfer stops past it (also at once when the reply
    // announces more). 0: no limit.
    int64_t maxBytes = 0;
    bool followRedirects = true;
    bool cookies = false; // keep cookies between the redirects of one call
    std::string userAgent;
    std::vector<std::string> headers; // "Name: value"
    // When set and true, the transfer stops at its next progress report (a few times a second).
    const std::atomic<bool>* cancel = nullptr;
    // Called on the transfer's thread with the bytes received and the announced total (0 while
    // unknown), a few times a second.
    std::function<void(int64_t received, int64_t total)> progress;
};

struct HttpResult {
    int curlCode = -1; // CURLE_OK (0) when the exchange completed
    long status = 0;   // HTTP status; 0 when none arrived
    std::string contentType;
    std::string body; // the reply body (empty for Download)
    std::string error;
    int64_t announcedLength = -1; // Content-Length of the reply; -1 when none was sent
    int64_t receivedLength = 0;   // body bytes received
    bool tooLarge = false;        // stopped past HttpOptions::maxBytes
    bool ok() const { return curlCode == 0 && status >= 200 && status < 300; }
};

HttpResult Post(const std::string& url, const std::string& body, const HttpOptions& options);
HttpResult Get(const std::string& url, const HttpOptions& options);
// Fetches into path: written to "path.part" first and moved over path only on a 2xx reply whose
// body has the announced length (Content-Length, when the server sent one), so a failed, short or
// cancelled download leaves no file (and leaves an existing one alone).
HttpResult Download(const std::string& url, const std::string& path, const HttpOptions& options);

// libcurl's process-wide set-up, once; every call below runs it first. It is never undone while
// the process runs (other threads may still be transferring).
void EnsureGlobalInit();

// Splits a header text "Name:value;Name:value" into "Name: value" lines (empty parts dropped).
std::vector<std::string> SplitHeaderText(const std::string& headerText);

} // namespace curlnet

// The library contract of the catalogue client.
// The set-up before the first request, on the main thread (EnsureGlobalInit).
bool CURL_Init();
// Time-outs of the two calls below (milliseconds; defaults 5000 connect, 10000 whole transfer).
void CURL_SetTimeouts(long connectTimeoutMs, long timeoutMs);
// POSTs body with the headers of headerText (SplitHeaderText). Returns a buffer with the reply
// body and its length in *length; *length is 0 and the result null when no successful reply came
// (refused, timed out, HTTP status not 2xx, empty body). Release with CURL_FreeBuffer.
char* CURL_PostDataWithHeader(const char* url, const char* headerText, const char* body, int32_t* length);
void CURL_FreeBuffer(char* buffer);
// Fetches url into the file (UTF-8 path); 0 on a 2xx reply, else the curl code or the HTTP status.
int CURL_GetWebFileW(const char* url, const char* path);
