// How many message boxes and modal dialogs are open right now. Posted commands wait while any
// is open, so that no command runs inside the event loop of a box the user is answering.
#pragma once

int ModalDepth();

// Counts one open box or dialog for its lifetime.
class ModalScope {
  public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};
