#include "model/HeaderLabel.h"

#include <QStringList>

HeaderLabel HeaderLabel::capitalized() const
{
    QStringList parts = label.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (QString& part : parts) {
        if (!part.isEmpty())
            part[0] = part[0].toUpper();
    }
    HeaderLabel copy = *this;
    copy.label = label.isNull() ? QString() : parts.join(QLatin1Char(' '));
    return copy;
}
