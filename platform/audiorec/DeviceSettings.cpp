// The device list and the settings file. The chosen device is kept by name, so that plugging a
// microphone in or out does not make the recorder use another one.
#include "audiorec/AudioCapture.h"
#include "audiorec/AudioRec.h"

#include <QSettings>
#include <QString>

#include <algorithm>

namespace {

// The settings in memory, shared by all the wrc functions. The file path stays empty until
// wrcInitSetting accepts one, and saving fails until then.
struct Settings {
    QString file;
    int option = 0;
    QString device; // name of the chosen device; empty: the system's default
};

Settings& settings() {
    static Settings s;
    return s;
}

// Copies at most 259 UTF-16 units and the terminator, so out needs room for kMicNameChars. A null
// out is skipped, which lets a caller ask for the name or the identifier alone.
void copyName(const QString& text, char16_t* out) {
    if (!out)
        return;
    const int n = std::min<int>(int(text.size()), kMicNameChars - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, out);
    out[n] = 0;
}

} // namespace

bool wrcInitSetting(const char16_t* settingFile) {
    const QString file = settingFile ? QString::fromUtf16(settingFile) : QString();
    if (file.isEmpty())
        return false;
    // The path is kept even when no such file exists yet: QSettings then reads as empty, the
    // defaults apply, and a later save can create it.
    Settings& s = settings();
    s.file = file;
    QSettings ini(file, QSettings::IniFormat);
    s.option = ini.value(QStringLiteral("Record/Option"), 0).toInt();
    s.device = ini.value(QStringLiteral("Record/Device")).toString();
    return true;
}

int wrcGetOption() {
    return settings().option;
}

// Changes the value in memory only; unlike the device choice, it reaches the file with the next
// wrcSaveSetting.
bool wrcSetOption(int option) {
    settings().option = option;
    return true;
}

bool wrcSaveSetting() {
    const Settings& s = settings();
    if (s.file.isEmpty())
        return false;
    QSettings ini(s.file, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Record/Option"), s.option);
    ini.setValue(QStringLiteral("Record/Device"), s.device);
    // Writes now rather than when ini is destroyed, so that status() can report a failed write.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

int wrcGetMicphoneCount() {
    return int(audiorec::CurrentCaptureBackend().Devices().size());
}

int wrcGetMicphoneDeviceName(int index, char16_t* name, char16_t* second) {
    audiorec::CaptureBackend& b = audiorec::CurrentCaptureBackend();
    const QStringList names = b.Devices();
    // A device with an empty name counts as missing; on a return of 0 both buffers are left as
    // they were.
    if (index < 0 || index >= names.size() || names[index].isEmpty())
        return 0;
    copyName(names[index], name);
    // The identifiers come from a second call, and the list may have shrunk since the names were
    // read; value() gives an empty text past the end, where operator[] must not be used.
    copyName(b.DeviceIds().value(index), second);
    return 1;
}

int wrcGetMicphoneSysDefaultLineIndex() {
    return audiorec::CurrentCaptureBackend().DefaultDevice();
}

int wrcGetMicphoneLineIndex() {
    const QStringList names = audiorec::CurrentCaptureBackend().Devices();
    // When the chosen device is unplugged indexOf gives -1 and the default is used. The stored
    // name is left alone, so the choice applies again once the device is back.
    const int chosen = settings().device.isEmpty() ? -1 : int(names.indexOf(settings().device));
    return chosen >= 0 ? chosen : wrcGetMicphoneSysDefaultLineIndex();
}

// True means the index was valid. The choice holds in memory even when it cannot be saved, as
// before a settings file was loaded.
bool wrcSetMicphoneLineIndex(int index) {
    const QStringList names = audiorec::CurrentCaptureBackend().Devices();
    if (index < 0 || index >= names.size())
        return false;
    settings().device = names[index];
    wrcSaveSetting(); // the choice outlives the program
    return true;
}
