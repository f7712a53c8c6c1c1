#pragma once
// Small file and list helpers of the local services.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The whole content of the file, or null bytes when it cannot be opened for reading; `ok`, when
// given, tells whether the file exists.
QByteArray dataFromFile(const QString& path, bool* ok = nullptr);

// The first element, or an empty string for an empty list.
QString firstOf(const QStringList& list);
