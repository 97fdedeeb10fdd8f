/*
 * Keeps one process-wide count, raised and lowered by nested ModalScope objects.
 */
#include "merge/toolkit/ModalDepth.h"

namespace {
int depth = 0;
}

int ModalDepth() {
    return depth;
}

ModalScope::ModalScope() {
    ++depth;
}

ModalScope::~ModalScope() {
    --depth;
}
