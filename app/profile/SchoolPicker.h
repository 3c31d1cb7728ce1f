// The school picker and the school-list download.
#pragma once

#include "app/profile/SlidingList.h"

namespace vk {

class Alerts;
class BusyOverlay;
class Button;
class MatchService;
class Navigator;
class Persistence;
struct HttpError;
struct HttpResponse;
struct MemberLists;

class SchoolPicker final
{
public:
    SchoolPicker(ScreenKit screen, MemberLists &member, const Navigator &navigator, Persistence &persistence,
        MatchService &service, BusyOverlay &busy, Alerts &alerts);

    // The picker while it exists (`schoolView`) and its list (`schoolTable`).
    [[nodiscard]] const Ref<View> &schoolView() const { return m_list.view(); }
    [[nodiscard]] bool isWaitingForSchoolList() const { return m_isWaitingForSchoolList; }

    // Opens the picker for `bigSchoolButton` (the member's school) or `smallSchoolButton` (the sought one),
    // downloading the school list first when too few schools are known.
    void showSchoolView(Button &sender);
    // Slides the picker away.
    void closeSchoolView(Button *sender);

private:
    void getSchools();
    void getSchoolsSuccess(const HttpResponse &response);
    void getSchoolsFailed(const HttpError &error);
    // The download brought nothing to choose from: the overlay and the waiting picker go.
    void giveUpWaiting();
    void showSchoolArrayList(int tag);
    void choose(int row);

    ScreenKit m_screen;
    MemberLists &m_member;
    const Navigator &m_navigator;
    Persistence &m_persistence;
    MatchService &m_service;
    BusyOverlay &m_busy;
    Alerts &m_alerts;
    SlidingList m_list;
    WeakRef<Button> m_sender;
    int m_schoolListTag = 0;
    bool m_isWaitingForSchoolList = false;
};

} // namespace vk
