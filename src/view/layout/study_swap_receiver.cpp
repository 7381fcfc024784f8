/*
 * Carries out a swap of two studies within one manager and keeps that manager's single swap
 * receiver. A request is checked in full before anything changes, and the study order is
 * synchronised only after the swap succeeded.
 */
#include "view/layout/study_swap_receiver.h"

// Local
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_base_manager.h"

bool SwapStudyPositions(const StudySwapRequest &request)
{
    if (!request.target || request.sourceScreen != request.targetScreen)
        return false;
    // The manager is the target's direct parent widget; a parent of another type ends the request.
    auto *manager = qobject_cast<CUIStudyBaseManager *>(request.target->parentWidget());
    if (!manager || request.sourcePosition == request.targetPosition)
        return false;
    const int count = manager->GetStudyCount();
    if (request.sourcePosition < 0 || request.targetPosition < 0 || request.sourcePosition >= count
        || request.targetPosition >= count)
        return false;
    if (!manager->SwapStudies(request.sourcePosition, request.targetPosition))
        return false;
    manager->SyncStudyOrder();
    return true;
}

bool CUIStudyBaseManager::RegisterStudySwapReceiver(StudySwapReceiver *receiver)
{
    // A receiver must also be a QObject, since GetStudySwapReceiver hands out the pointer only
    // while the object member is set.
    auto *object = dynamic_cast<QObject *>(receiver);
    if (!object || GetStudySwapReceiver())
        return false;
    m_swapReceiverObject = object;
    m_pSwapReceiver = receiver;
    return true;
}

StudySwapReceiver *CUIStudyBaseManager::GetStudySwapReceiver() const
{
    return m_swapReceiverObject ? m_pSwapReceiver : nullptr;
}
