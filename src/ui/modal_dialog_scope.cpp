/*
 * Sets a flag in the shared busy state on construction and clears it on destruction, with m_owns
 * telling the destructor whether this scope was the one that set it.
 */
#include "ui/modal_dialog_scope.h"

// Local
#include "app/process_objects.h"
#include "app/zavrix_clinic_global.h"

ModalDialogScope::ModalDialogScope()
{
    if (!ProcessObjectsExist())
        return;
    _APP_BUSY_STATE_ *state = theGlobal().GetBusyState();
    if (!state->ModalDialogOpen) {
        state->ModalDialogOpen = 1;
        m_owns = true;
    }
}

ModalDialogScope::~ModalDialogScope()
{
    // The process objects may have gone since the constructor ran, so they are checked again.
    if (!m_owns || !ProcessObjectsExist())
        return;
    _APP_BUSY_STATE_ *state = theGlobal().GetBusyState();
    if (state->ModalDialogOpen)
        state->ModalDialogOpen = 0;
}

bool ModalDialogScope::isModalDialogOpen()
{
    return ProcessObjectsExist() && theGlobal().GetBusyState()->ModalDialogOpen;
}
