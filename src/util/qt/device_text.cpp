/*
 * Turns device bytes into a QString. It tries strict UTF-8 first and falls back to a process-wide
 * code page that SetDeviceTextCodePage replaces.
 */
#include "util/qt/device_text.h"

#include <QStringDecoder>

namespace ipcam {

namespace {

QByteArray& FallbackCodePage()
{
    // Function-local static, created on first use and starting as ISO-8859-1.
    static QByteArray codePage = QByteArrayLiteral("ISO-8859-1");
    return codePage;
}

} // namespace

void SetDeviceTextCodePage(const QByteArray& codePage) { FallbackCodePage() = codePage; }

QString DeviceText(const std::string& bytes)
{
    const QByteArray raw = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Stateless, so hasError reflects only this text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    if (!utf8.hasError())
        return text;
    QStringDecoder local(FallbackCodePage().constData(), QStringDecoder::Flag::Stateless);
    // A code page the decoder does not know gives Latin-1, which maps every byte.
    if (!local.isValid())
        return QString::fromLatin1(raw);
    return local.decode(raw);
}

} // namespace ipcam
