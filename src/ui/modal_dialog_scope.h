#pragma once

// Holds the global state's modal-dialog flag for the run of one modal dialog. The outermost
// modal dialog owns the flag: a scope that finds it already set leaves it alone, and a scope
// clears it at its end only when it set it and the flag is still set. Without the process
// objects (a tool, a test without them) it does nothing. User-interface thread only.
class ModalDialogScope {
public:
    ModalDialogScope();
    ~ModalDialogScope();
    ModalDialogScope(const ModalDialogScope &) = delete;
    ModalDialogScope &operator=(const ModalDialogScope &) = delete;

    bool ownsFlag() const { return m_owns; }
    // The flag as it stands; false without the process objects.
    static bool isModalDialogOpen();

private:
    bool m_owns = false;
};
