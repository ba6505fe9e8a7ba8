#pragma once
// The player's sound switch outside the settings screens (the desktop's M
// key): the stored record's flag, the music of whatever game is playing, and
// a save. Sound managers with music of their own follow it with a Follower
// member:
//
//   common::SoundSwitch::Follower m_SoundFollower{[this] { UpdateMusicState(); }};
#include <functional>

namespace common {

class SoundSwitch {
 public:
  static bool On();
  // Sets the flag and brings the music in line: every live grid game's
  // UpdateMusicState and every follower.
  static void Set(bool on);
  // Writes the record now.
  static void Store();

  class Follower {
   public:
    explicit Follower(std::function<void()> onChange);
    ~Follower();
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;

   private:
    friend class SoundSwitch;
    std::function<void()> fn_;
  };
};

}  // namespace common
