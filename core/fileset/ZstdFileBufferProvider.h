#pragma once
// A buffer provider that appends every released buffer to one output file, on the releasing
// thread. A write failure (or an output that could not be opened) is recorded and raised at
// the next acquire or at finish. One buffer of the library's recommended output size.

#include "core/fileset/AbstractZstdBufferProvider.h"

#include <fstream>
#include <string>

class ZstdFileBufferProvider : public AbstractZstdBufferProvider {
public:
    // Opens (truncating) the output for binary writing.
    explicit ZstdFileBufferProvider(const std::string& outputPath);

    void releaseBuffer(std::string& buffer, bool acquireNew) override;

protected:
    void finishImpl(Lock& lock) override;

private:
    std::ofstream m_output;
};
