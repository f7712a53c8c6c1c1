#pragma once
// The body of an HTTP request, shared between copies: nothing, bytes (an in-memory buffer
// opened read-only over a copy of them), or a multipart form, which the body owns and
// releases with its last copy.

#include <QByteArray>
#include <QMetaType>

#include <memory>

class QHttpMultiPart;
class QIODevice;

class SharedHttpData {
public:
    SharedHttpData() = default;
    // No device for empty bytes, so the request goes with an empty body. The content type is
    // kept for the caller; the request's own Content-Type header is what the server sees.
    SharedHttpData(const QByteArray& bytes, const QByteArray& contentType);
    // Takes ownership of the form, which must have no parent object.
    explicit SharedHttpData(QHttpMultiPart* multiPart);

    bool isMultiPart() const { return static_cast<bool>(m_multiPart); }
    // The form (null when the body is not one); owned by the body and its copies.
    QHttpMultiPart* multiPart() const { return m_multiPart.get(); }
    // The buffer over the bytes (null without bytes).
    QIODevice* device() const { return m_device.get(); }
    QByteArray contentType() const { return m_contentType; }

private:
    std::shared_ptr<QIODevice> m_device;
    QByteArray m_contentType;
    std::shared_ptr<QHttpMultiPart> m_multiPart;
};

Q_DECLARE_METATYPE(SharedHttpData)
