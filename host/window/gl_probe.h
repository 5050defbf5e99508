// Whether GL draws on the CPU, learnt in a child process. Where it does
// (Mesa's llvmpipe, softpipe, swrast) the window draws into its own surface
// and needs no GL at all; but a GL context, once made, leaves behind what it
// loaded (LLVM, about 80 MB) and a rasteriser thread per core for as long as
// the display stays open. A child that makes the context, answers and exits
// takes all of that with it.
#pragma once

#include <sys/types.h>

namespace vortaki {

class GlProbe {
 public:
  enum class Answer { OnCpu, OnGpu, Unknown };

  // Forks the child. Before SDL_Init and before any thread starts: the child
  // goes on with a copy of this one thread only.
  GlProbe();
  ~GlProbe();
  GlProbe(const GlProbe&) = delete;
  GlProbe& operator=(const GlProbe&) = delete;

  // The child's answer, waited for a few seconds at most; Unknown when it
  // could make no GL context or did not answer.
  Answer answer();

 private:
  void reap();

  pid_t child_ = -1;
  int reply_ = -1;  // the pipe's reading end
  bool answered_ = false;
  Answer answer_ = Answer::Unknown;
};

}  // namespace vortaki
