#include "core/relay/DravikContentContainer.h"

#include "core/relay/DravikWriterFromByteArray.h"

namespace HX {

DravikContentContainer::~DravikContentContainer() = default;

void DravikContentContainer::addContent(QByteArray&& bytes)
{
    writers_.push_back(std::make_unique<DravikWriterFromByteArray>(std::move(bytes)));
}

void DravikContentContainer::addContentWriter(std::unique_ptr<DravikWriter> writer)
{
    writers_.push_back(std::move(writer));
}

void DravikContentContainer::contentWriters(Writers writers)
{
    writers_.swap(writers);
}

DravikContentContainer::Writers DravikContentContainer::releaseContentWriters()
{
    Writers out;
    out.swap(writers_);
    return out;
}

quint64 DravikContentContainer::contentSize() const
{
    quint64 total = 0;
    for (const auto& writer : writers_)
        total += writer->size();
    return total;
}

} // namespace HX
