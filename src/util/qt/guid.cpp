#include "util/qt/guid.h"

#include <QUuid>

namespace ipcam {

std::string NewClientId()
{
    // The braced registry form, less its first and last character.
    const QString braced = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    return braced.mid(1, braced.size() - 2).toStdString();
}

} // namespace ipcam
