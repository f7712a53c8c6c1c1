/*
 * Finds the current owner through one replaceable, process-wide function; the atomic pointer
 * allows reading and replacing it from different threads.
 */
#include "QtClient/fileset/RevisionOwner.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<RevisionOwner::Source> s_source{nullptr};
} // namespace

RevisionOwner* RevisionOwner::installed()
{
    const Source source = s_source.load();
    return source != nullptr ? source() : nullptr;
}

RevisionOwner::Source RevisionOwner::installSource(Source source)
{
    return s_source.exchange(source);
}

} // namespace HX
