#pragma once
// The body of an HTTP request, shared between copies: for now a multipart form, which the body
// owns and releases with its last copy.

#include <memory>

class QHttpMultiPart;

class SharedHttpData {
public:
    SharedHttpData() = default;
    // Takes ownership of the form, which must have no parent object.
    explicit SharedHttpData(QHttpMultiPart* multiPart);

    bool isMultiPart() const { return static_cast<bool>(m_multiPart); }
    // The form (null when the body is not one); owned by the body and its copies.
    QHttpMultiPart* multiPart() const { return m_multiPart.get(); }

private:
    std::shared_ptr<QHttpMultiPart> m_multiPart;
};
