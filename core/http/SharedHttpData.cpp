#include "core/http/SharedHttpData.h"

#include <QHttpMultiPart>

SharedHttpData::SharedHttpData(QHttpMultiPart* multiPart)
    : m_multiPart(multiPart)
{
}
