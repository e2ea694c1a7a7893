/*
 * Hands one export's settings to the engine call by call, each result passing through ok(), which
 * logs a failure, while r keeps the engine's value for the caller.
 */
#include "export/ExportOutputSettings.h"

#include "core/Log.h"

namespace ex {

namespace {

// Logs a failed call as the engine's other callers do; true when the call succeeded.
bool ok(const char* call, int32_t value) {
    if (value == VE_RESULT_OK)
        return true;
    WriteLog(QStringLiteral("%1 失败，返回值:%2").arg(QString::fromLatin1(call)).arg(value));
    return false;
}

} // namespace

// A rate above 60 falls to 30 rather than to the limit: 59.94 stays, 120 gives 30, 0 gives 25. A
// NaN fails both comparisons and gives 25 too.
double ExportFrameRate(float fFps) {
    if (fFps >= 1 && fFps <= 60)
        return fFps;
    return fFps > 60 ? 30.0 : 25.0;
}

int32_t ApplyOutputSettings(HVIRTUALVIDEO vv, const TVideoParam& param, const QString& strSavePath) {
    int32_t r = rdVESetOutPath(vv, strSavePath.toUtf8().constData());
    if (!ok("rdVESetOutPath", r))
        return r;
    if (!param.bAudio) {
        // r is left alone here, so a refused profile neither ends the setup nor reaches the
        // caller.
        if (param.nQuality == 2)
            ok("rdVESetVideoProfile", rdVESetVideoProfile(vv, "high"));
        if (!ok("rdVESetVideoCodec", r = rdVESetVideoCodec(vv, param.strVCode.toUtf8().constData())))
            return r;
        if (!ok("rdVESetFPS", r = rdVESetFPS(vv, ExportFrameRate(param.fFps))))
            return r;
        if (!ok("rdVESetVideoBitrate", r = rdVESetVideoBitrate(vv, param.nVideoRate)))
            return r;
    }
    // This test stands outside the bAudio branch, so a sound-only export gets its audio settings
    // too.
    if (param.strExt.compare(QLatin1String("gif"), Qt::CaseInsensitive) != 0) {
        if (!ok("rdVESetAudioCodec", r = rdVESetAudioCodec(vv, param.strACode.toUtf8().constData())))
            return r;
        if (!ok("rdVESetAudioBitrate", r = rdVESetAudioBitrate(vv, param.nAudioRate)))
            return r;
        if (!ok("rdVESetAudioSamples", r = rdVESetAudioSamples(vv, param.nAudioSample)))
            return r;
        if (!ok("rdVESetAudioChannels", r = rdVESetAudioChannels(vv, param.nChannels)))
            return r;
    }
    return VE_RESULT_OK;
}

} // namespace ex
