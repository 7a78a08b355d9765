#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace quelbrin {

// The engine and the report keep raw bytes; the interface texts are UTF-8. Bytes that are not
// UTF-8 show as replacement characters (the tables escape a cell's log text first: ListModel).
inline QString ToQString(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// An interface text in the user's language: the Chinese source itself, or its translation where
// the window installed one (translations/, English for an English desktop).
inline QString Tr(const char* pszText) {
    return QCoreApplication::translate("Quelbrin", pszText);
}
inline QString Tr(std::string_view text) {
    const std::string strText(text);
    return Tr(strText.c_str());
}

inline std::string ToBytes(const QString& text) {
    return text.toUtf8().toStdString();
}

// File names stay the file system's bytes, which need not be UTF-8; Qt's file-name encoding
// turns them into text only for showing and back for names Qt itself found (a file dialog).
inline std::string ToFileName(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

inline QString FromFileName(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace quelbrin
