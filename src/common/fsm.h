#pragma once
// The small state machines of the game shells.
#include <stdexcept>

namespace common {

class FSMState;

// The owner of a state machine.
class IFSM {
 public:
  virtual ~IFSM() = default;
  virtual FSMState* CurState() const = 0;
  virtual void SetCurState(FSMState* s) = 0;
  // CurState = initState, then initState->OnEnter().
  virtual void StartFSM(FSMState* initState);
};

// A programming fault of a state machine (never bad outside input).
class FsmError : public std::logic_error {
  using std::logic_error::logic_error;
};

class FSMState {
 public:
  explicit FSMState(IFSM* fsm) : m_Owner(fsm) {}
  virtual ~FSMState() = default;
  virtual void OnEnter() = 0;
  virtual void OnExit() = 0;
  virtual void OnUpdate() {}
  // Exit the owner's current state, make newState current, enter it. A change
  // to the current state does nothing. Faults throw FsmError.
  void ChangeState(FSMState* newState);

  IFSM* m_Owner;
};

class EmptyState : public FSMState {
 public:
  using FSMState::FSMState;
  void OnEnter() override {}
  void OnExit() override {}
};

}  // namespace common
