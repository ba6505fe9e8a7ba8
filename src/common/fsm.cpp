/*
 * Switches states in a fixed order: the old one exits, the owner records the new one, then that
 * one enters. StartFSM must have set a state first.
 */
#include "common/fsm.h"

#include "common/my_log.h"

namespace common {

void IFSM::StartFSM(FSMState* initState) {
  SetCurState(initState);
  if (initState) initState->OnEnter();
}

void FSMState::ChangeState(FSMState* newState) {
  if (!newState) throw FsmError("newState is null!");
  FSMState* cur = m_Owner ? m_Owner->CurState() : nullptr;
  if (!cur) throw FsmError("curState is null! 请先调用StartFSM进行启动!");
  if (m_Owner != newState->m_Owner) throw FsmError("curState和newState不是同一个 IFSM !");
  if (cur == newState) {
    MyLog::Info("前后状态一致!");
    return;
  }
  cur->OnExit();
  // Recorded before OnEnter, so a ChangeState made inside OnEnter leaves from the new state.
  m_Owner->SetCurState(newState);
  m_Owner->CurState()->OnEnter();
}

}  // namespace common
