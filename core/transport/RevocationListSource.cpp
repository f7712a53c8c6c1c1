/*
 * Defines the interface's virtual destructor out of line, in one translation unit.
 */
#include "core/transport/RevocationListSource.h"

RevocationListSource::~RevocationListSource() = default;
