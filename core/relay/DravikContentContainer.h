#pragma once
// The ordered writers that produce the bytes after a reply or request header; the content is
// their output in queue order. Owns its writers.

#include "core/relay/DravikWriter.h"

#include <QByteArray>

#include <deque>
#include <memory>

namespace HX {

class DravikContentContainer {
public:
    using Writers = std::deque<std::unique_ptr<DravikWriter>>;

    DravikContentContainer() = default;
    virtual ~DravikContentContainer();
    DravikContentContainer(DravikContentContainer&&) = default;
    DravikContentContainer& operator=(DravikContentContainer&&) = default;

    void addContent(QByteArray&& bytes);
    void addContentWriter(std::unique_ptr<DravikWriter> writer);
    // Exchanges the queue with the given one: its writers become the content.
    void contentWriters(Writers writers);
    // Moves the queue out; the container is empty afterwards.
    Writers releaseContentWriters();
    const Writers& writers() const { return writers_; }
    quint64 contentSize() const;

private:
    Writers writers_;
};

} // namespace HX
