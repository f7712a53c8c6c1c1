#include "core/http/SharedHttpData.h"

#include <QBuffer>
#include <QHttpMultiPart>

SharedHttpData::SharedHttpData(const QByteArray& bytes, const QByteArray& contentType)
    : m_contentType(contentType)
{
    if (bytes.isEmpty())
        return;
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    m_device = std::move(buffer);
}

SharedHttpData::SharedHttpData(QHttpMultiPart* multiPart)
    : m_multiPart(multiPart)
{
}
