#pragma once

class CUIStudyBase;

// A request to swap two study windows of one screen's grid, made when a study is dropped on
// another: the study window under the drop, then the source and target screen and position.
struct StudySwapRequest {
    CUIStudyBase *target = nullptr;
    int sourceScreen = -1;
    int sourcePosition = -1;
    int targetScreen = -1;
    int targetPosition = -1;
};

// Who carries out study swaps: the main viewer window, registered with the screen's manager
// (CUIStudyBaseManager::RegisterStudySwapReceiver). True when the two studies were swapped.
class StudySwapReceiver {
public:
    virtual ~StudySwapReceiver() = default;
    virtual bool OnStudySwapRequest(const StudySwapRequest &request) = 0;
};

// The swap itself, for a receiver to call: the two positions of the target's manager trade
// places, the model's study list follows and the manager lays its page out again. False
// (nothing changed) for positions outside the list or a target without a manager.
bool SwapStudyPositions(const StudySwapRequest &request);
