// comm.set as found on disk, whatever it holds: reading never fails, and the
// settings read always survive being written and read back.
#include "fuzz_check.h"

#include "link/settings_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

bool sameSettings(const CommSettings& a, const CommSettings& b)
{
    return a.portNumber == b.portNumber && a.baudRate == b.baudRate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QTemporaryDir folder;
    static const QString path = settingsFilePath(folder.path());

    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    file.close();

    const CommSettingsRead read = readCommSettings(path);
    FUZZ_CHECK(read.fileFound);
    // A field that does not read is 0, so a file with a non-zero field read
    // at least that field.
    if (!read.wellFormed)
        FUZZ_CHECK(read.settings.portNumber == 0 || read.settings.baudRate == 0);

    FUZZ_CHECK(!writeCommSettings(path, read.settings));
    QFile written(path);
    FUZZ_CHECK(written.open(QIODevice::ReadOnly));
    FUZZ_CHECK(written.readAll() == commSettingsBytes(read.settings));
    written.close();

    const CommSettingsRead again = readCommSettings(path);
    FUZZ_CHECK(again.fileFound && again.wellFormed);
    FUZZ_CHECK(sameSettings(again.settings, read.settings));
    return 0;
}
