#pragma once

#include "platform/compute/Library.h"
#include "platform/compute/Texture.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tempello::dispatch {
class DispatchQueue;
}

namespace tempello::compute {

class WorkerPool;

struct GridSize {
  int width;
  int height;
  int depth = 1;
};

// A compute kernel ready to be dispatched.
class ComputePipelineState {
 public:
  // None, with the reason in `error`, when the function is not a compute kernel.
  static std::shared_ptr<ComputePipelineState> make(const Function& function, std::string* error);
  const Function& function() const { return function_; }

 private:
  explicit ComputePipelineState(Function function) : function_(std::move(function)) {}
  Function function_;
};

class CommandBuffer;

// Records one dispatch: pipeline, bound textures and bytes, grid.
class ComputeCommandEncoder {
 public:
  void setComputePipelineState(std::shared_ptr<ComputePipelineState> pipeline);
  void setTexture(TexturePtr texture, int index);
  // Copies `length` bytes (a small constant) to buffer `index`.
  void setBytes(const void* bytes, std::size_t length, int index);
  // Threads are grouped in threadsPerThreadgroup; the grid is counted in
  // threadgroups. Positions beyond texture 0 are never run.
  void dispatchThreadgroups(GridSize threadgroups, GridSize threadsPerThreadgroup);
  void endEncoding();

 private:
  friend class CommandBuffer;
  explicit ComputeCommandEncoder(CommandBuffer& buffer) : buffer_(buffer) {}
  CommandBuffer& buffer_;
  std::shared_ptr<ComputePipelineState> pipeline_;
  std::vector<TexturePtr> textures_;
  std::vector<std::vector<std::uint8_t>> buffers_;
  std::string error_;  // a bad binding, reported when the buffer runs
  bool ended_ = false;
};

enum class CommandBufferStatus { notEnqueued, committed, completed, error };

// Work for the queue: encoded dispatches run, in order, after commit().
class CommandBuffer {
 public:
  ComputeCommandEncoder& makeComputeCommandEncoder();
  // Hands the buffer to its queue and returns; a second commit does nothing.
  void commit();
  // Returns once the queue has run this buffer (at once if never committed).
  void waitUntilCompleted();
  CommandBufferStatus status() const;
  // Why the buffer ended in error (a bad binding or dispatch), or empty.
  std::string errorMessage() const;

 private:
  friend class CommandQueue;
  friend class ComputeCommandEncoder;
  struct Dispatch;
  struct Progress;
  CommandBuffer(std::shared_ptr<WorkerPool> workers, std::shared_ptr<dispatch::DispatchQueue> lane);
  std::shared_ptr<WorkerPool> workers_;
  std::shared_ptr<dispatch::DispatchQueue> lane_;
  std::vector<std::unique_ptr<ComputeCommandEncoder>> encoders_;
  std::vector<std::shared_ptr<const Dispatch>> dispatches_;
  std::shared_ptr<Progress> progress_;  // shared with the queue's thread while it runs
};

// A serial queue of command buffers. Each dispatch is cut into bands of whole
// threadgroups spread over the worker threads (one per core). Committed buffers
// run one after another on the queue's own thread, which takes bands too.
class CommandQueue {
 public:
  explicit CommandQueue(std::shared_ptr<WorkerPool> workers);
  std::unique_ptr<CommandBuffer> makeCommandBuffer();

 private:
  std::shared_ptr<WorkerPool> workers_;
  std::shared_ptr<dispatch::DispatchQueue> lane_;
};

}  // namespace tempello::compute
