/*
 * Records compute dispatches and runs them later on a serial queue. An encoder gathers a pipeline,
 * textures and bytes, and each dispatchThreadgroups() appends a snapshot of them to its command
 * buffer. commit() moves the snapshots to the lane that the queue's buffers share, where each is
 * cut up by BandPlan and spread over the WorkerPool. A bad binding travels with its snapshot and
 * shows in status() and errorMessage() only after the run.
 */
#include "platform/compute/CommandQueue.h"

#include "platform/compute/BandPlan.h"
#include "platform/compute/WorkerPool.h"
#include "platform/dispatch/DispatchQueue.h"

#include <condition_variable>
#include <mutex>

namespace tempello::compute {

// The bytes are copies, but textures are held by pointer, so the kernel sees their contents as
// they are when it runs, not when the dispatch was encoded.
struct CommandBuffer::Dispatch {
  std::shared_ptr<ComputePipelineState> pipeline;
  std::vector<TexturePtr> textures;
  std::vector<std::vector<std::uint8_t>> buffers;
  GridSize threadgroups;
  GridSize threadsPerThreadgroup;
  std::string encodingError;

  // Runs the kernel over the workers; the reason it cannot, or empty.
  std::string run(WorkerPool& workers) const;
};

// Shared by the CommandBuffer and its queued work, so the buffer may be destroyed before that work
// ends. The mutex guards status and error.
struct CommandBuffer::Progress {
  std::mutex mutex;
  std::condition_variable changed;
  CommandBufferStatus status = CommandBufferStatus::notEnqueued;
  std::string error;
};

std::shared_ptr<ComputePipelineState> ComputePipelineState::make(const Function& function, std::string* error) {
  if (function.kind != TEMPELLO_COMPUTE_KERNEL || function.entry == nullptr) {
    if (error != nullptr) *error = function.name + " is not a compute kernel";
    return nullptr;
  }
  return std::shared_ptr<ComputePipelineState>(new ComputePipelineState(function));
}

void ComputeCommandEncoder::setComputePipelineState(std::shared_ptr<ComputePipelineState> pipeline) {
  pipeline_ = std::move(pipeline);
}

void ComputeCommandEncoder::setTexture(TexturePtr texture, int index) {
  if (index < 0) {
    // Nothing clears this, so every later dispatch of the encoder fails too.
    error_ = "texture index " + std::to_string(index) + " is negative";
    return;
  }
  // Slots skipped over stay null, and run() refuses them: binding only index 2 leaves 0 and 1
  // unbound.
  if (textures_.size() <= static_cast<std::size_t>(index)) textures_.resize(static_cast<std::size_t>(index) + 1);
  textures_[static_cast<std::size_t>(index)] = std::move(texture);
}

void ComputeCommandEncoder::setBytes(const void* bytes, std::size_t length, int index) {
  if (index < 0) {
    error_ = "buffer index " + std::to_string(index) + " is negative";
    return;
  }
  // Unlike a texture, a skipped buffer slot is no error; the kernel gets a null pointer and length
  // 0 for it.
  if (buffers_.size() <= static_cast<std::size_t>(index)) buffers_.resize(static_cast<std::size_t>(index) + 1);
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  buffers_[static_cast<std::size_t>(index)].assign(first, first + length);
}

void ComputeCommandEncoder::dispatchThreadgroups(GridSize threadgroups, GridSize threadsPerThreadgroup) {
  // The bindings are copied, not moved, so the encoder can change some and dispatch again.
  auto dispatch = std::make_shared<CommandBuffer::Dispatch>(
      CommandBuffer::Dispatch{pipeline_, textures_, buffers_, threadgroups, threadsPerThreadgroup, error_});
  // The dispatch is still recorded, so that the whole buffer ends in error when it runs.
  if (ended_) dispatch->encodingError = "dispatch after endEncoding";
  buffer_.dispatches_.push_back(std::move(dispatch));
}

void ComputeCommandEncoder::endEncoding() { ended_ = true; }

CommandBuffer::CommandBuffer(std::shared_ptr<WorkerPool> workers, std::shared_ptr<dispatch::DispatchQueue> lane)
    : workers_(std::move(workers)), lane_(std::move(lane)), progress_(std::make_shared<Progress>()) {}

ComputeCommandEncoder& CommandBuffer::makeComputeCommandEncoder() {
  // Each encoder is allocated on its own, so the reference returned stays valid as encoders_
  // grows.
  encoders_.push_back(std::unique_ptr<ComputeCommandEncoder>(new ComputeCommandEncoder(*this)));
  return *encoders_.back();
}

void CommandBuffer::commit() {
  {
    std::lock_guard lock(progress_->mutex);
    // Tested and changed under one lock, so that two commits cannot both queue the work.
    if (progress_->status != CommandBufferStatus::notEnqueued) return;
    progress_->status = CommandBufferStatus::committed;
  }
  lane_->async([dispatches = std::move(dispatches_), progress = progress_, workers = workers_] {
    std::string error;
    // The first failure skips the remaining dispatches, but what earlier ones wrote stays in their
    // textures.
    for (const auto& dispatch : dispatches) {
      error = dispatch->run(*workers);
      if (!error.empty()) break;
    }
    {
      std::lock_guard lock(progress->mutex);
      progress->status = error.empty() ? CommandBufferStatus::completed : CommandBufferStatus::error;
      progress->error = std::move(error);
    }
    progress->changed.notify_all();
  });
  dispatches_.clear();
}

void CommandBuffer::waitUntilCompleted() {
  std::unique_lock lock(progress_->mutex);
  // The status is tested before sleeping, so work that finished earlier is not waited for.
  progress_->changed.wait(lock, [this] { return progress_->status != CommandBufferStatus::committed; });
}

CommandBufferStatus CommandBuffer::status() const {
  std::lock_guard lock(progress_->mutex);
  return progress_->status;
}

std::string CommandBuffer::errorMessage() const {
  std::lock_guard lock(progress_->mutex);
  return progress_->error;
}

CommandQueue::CommandQueue(std::shared_ptr<WorkerPool> workers)
    : workers_(std::move(workers)),
      lane_(std::make_shared<dispatch::DispatchQueue>("compute.queue", dispatch::QoS::userInitiated)) {}

std::unique_ptr<CommandBuffer> CommandQueue::makeCommandBuffer() {
  return std::unique_ptr<CommandBuffer>(new CommandBuffer(workers_, lane_));
}

// Every check comes before the first band starts, so a dispatch that returns an error has run no
// kernel code.
std::string CommandBuffer::Dispatch::run(WorkerPool& workers) const {
  if (!encodingError.empty()) return encodingError;
  if (pipeline == nullptr) return "dispatch without a compute pipeline";
  if (textures.empty() || textures[0] == nullptr) return "dispatch without texture 0";

  // Texture 0 sets the extent of the dispatch; the others need only be at least as large as the
  // clipped grid.
  const Texture& first = *textures[0];
  const auto plan = BandPlan::make(threadgroups, threadsPerThreadgroup, first.width(), first.height(),
                                   workers.threadCount());
  if (!plan) return "threads per threadgroup must be at least 1 x 1";

  std::vector<TempelloTextureView> views;
  for (std::size_t i = 0; i < textures.size(); ++i) {
    const TexturePtr& texture = textures[i];
    if (texture == nullptr) return "texture " + std::to_string(i) + " is not bound";
    // Kernels touch every texture at the thread's own position.
    if (texture->width() < plan->width || texture->height() < plan->height)
      return "texture " + std::to_string(i) + " is smaller than texture 0";
    views.push_back(texture->view());
  }
  std::vector<const void*> bufferStarts;
  std::vector<std::size_t> lengths;
  for (const auto& bytes : buffers) {
    bufferStarts.push_back(bytes.empty() ? nullptr : bytes.data());
    lengths.push_back(bytes.size());
  }
  // These arguments point into the local vectors, so forEach must not return before its last band
  // is done.
  const TempelloComputeArguments arguments{views.data(), static_cast<std::int32_t>(views.size()),
                                           bufferStarts.data(), lengths.data(),
                                           static_cast<std::int32_t>(bufferStarts.size())};
  const auto kernel = reinterpret_cast<TempelloComputeKernel>(pipeline->function().entry);
  workers.forEach(plan->bandCount, [&](int band) {
    const auto [y0, y1] = plan->rows(band);
    // The kernel gets the full width and rows y0 up to but not including y1. Bands share no rows,
    // which lets them run side by side.
    kernel(&arguments, 0, y0, plan->width, y1);
  });
  return {};
}

}  // namespace tempello::compute
