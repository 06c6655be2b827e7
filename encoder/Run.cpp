/*
 * Runs one command line and turns any failure into an exit code and a last line with the reason. A
 * copy join or an encoded join is handed off whole; otherwise every input is opened and checked,
 * the output file and encoder are made, and a reading thread pushes each input's pictures and
 * sound, an end mark per input and one for all, into a FrameQueue that this thread pops and
 * encodes. The output file is committed only after the last item and Finish.
 */
#include "encoder/Run.h"

#include <memory>
#include <thread>

#include "encoder/Arguments.h"
#include "encoder/CopyJoin.h"
#include "encoder/EncodedJoin.h"
#include "encoder/Failure.h"
#include "encoder/FrameQueue.h"
#include "encoder/Libav.h"
#include "encoder/Output.h"
#include "encoder/OutputFile.h"
#include "encoder/Progress.h"
#include "encoder/Source.h"

namespace vuvide::encoder {
namespace {

// The argument after the last "-o", for naming the output in a reason.
std::string OutputNamed(const std::vector<std::string>& args) {
  // Walks back from the last argument, so the last "-o" wins; a "-o" with nothing after it names
  // nothing, e.g. {"a", "-o", "x.avi"} gives "x.avi".
  for (size_t i = args.size(); i-- > 1;)
    if (args[i - 1] == "-o") return args[i];
  return {};
}

Request Parse(const std::vector<std::string>& args) {
  try {
    return ParseArguments(args);
  } catch (const ArgumentError& error) {
    const std::string output = OutputNamed(args);
    throw Failure(kExitCommandLine,
                  (output.empty() ? std::string("Cannot run") : "Cannot make " + Quoted(output)) +
                      ": " + error.what());
  }
}

// Thrown by the reader's delivery when the queue refuses a push, to unwind out of Source::Run
// without reporting a failure.
struct Abandoned {};

class Job {
 public:
  explicit Job(const std::vector<std::string>& args) : request_(Parse(args)) {}

  // Abandon comes first so that a reader waiting in Push returns and the join cannot hang.
  ~Job() {
    queue_.Abandon();
    if (reader_.joinable()) reader_.join();
    // The encoders go before the file they write into; a file not committed is removed.
    output_.reset();
    file_.reset();
  }

  void Run() {
    if (request_.copy) return CopyJoin(request_);
    const std::string container = ContainerFor(request_.output, request_.videoCodec);
    if (container.empty())
      throw Failure(kExitCommandLine, "Cannot make " + Quoted(request_.output) +
                                          ": its name does not end in .avi, .mpg, .mp4, .wmv, "
                                          ".mov, .vob, .asf, .flv, .webm or .mkv");
    if (request_.intermediate() && container != "avi")
      throw Failure(kExitCommandLine, "Cannot make " + Quoted(request_.output) +
                                          ": a conversion without -lavcopts vcodec= writes AVI");
    if (EncodedAlike(request_)) return JoinEncoded(request_, container);

    // Every input is checked before anything is written.
    double total = 0;
    for (const auto& input : request_.inputs) {
      // Only one input is open at a time while checking; Source::Run reopens a closed one.
      if (!sources_.empty()) sources_.back()->Close();
      sources_.push_back(std::make_unique<Source>(input));
      // An input whose length is unknown adds nothing to the total.
      total += sources_.back()->seconds();
      Say(sources_.back()->summary() + "\n");
    }

    const Source& first = *sources_.front();
    const PictureTarget picture =
        PictureFor(request_, container, first.width(), first.height(), first.shownAspect());
    file_ = std::make_unique<OutputFile>(request_.output);
    output_ = std::make_unique<Output>(request_, container, picture, *file_);
    Say(output_->Summary() + "\n");

    // Started only once output_ exists, since Read asks it for the picture and sound targets.
    reader_ = std::thread([this] { Read(); });
    Progress progress(total, output_->audioKbps());
    for (bool more = true; more;) {
      QueueItem item = queue_.Pop();
      switch (item.kind) {
        case QueueItem::Kind::Picture:
          output_->AddPicture(std::move(item.frame));
          progress.Update(output_->seconds(), output_->written(), output_->bytes());
          if (!PipeOpen()) throw Failure(kExitOutput, "Nobody reads the progress any more");
          break;
        case QueueItem::Kind::Sound:
          output_->AddSound(std::move(item.frame));
          break;
        case QueueItem::Kind::EndOfInput:
          output_->EndInput();
          break;
        case QueueItem::Kind::EndOfAll:
          more = false;
          break;
      }
    }
    // EndOfAll is the reader's last push, so this join returns once the thread has finished.
    reader_.join();
    output_->Finish();
    progress.Update(output_->seconds(), output_->written(), output_->bytes());
    const int64_t bytes = output_->bytes();
    file_->Commit();
    SayWritten(request_.output, output_->seconds(), output_->frames(), bytes);
  }

 private:
  void Read() {
    try {
      auto deliver = [this](MediaKind kind, FramePtr frame) {
        const auto itemKind =
            kind == MediaKind::Picture ? QueueItem::Kind::Picture : QueueItem::Kind::Sound;
        if (!queue_.Push({itemKind, std::move(frame)})) throw Abandoned{};
      };
      for (const auto& source : sources_) {
        source->Run(output_->picture(), output_->sound(), deliver);
        // A refused push means the run was abandoned: no EndOfAll is sent.
        if (!queue_.Push({QueueItem::Kind::EndOfInput, nullptr})) return;
      }
      queue_.Push({QueueItem::Kind::EndOfAll, nullptr});
    } catch (const Abandoned&) {
    } catch (...) {
      // Any other exception is stored in the queue rather than leaving the thread, which would
      // call std::terminate.
      queue_.Fail(std::current_exception());
    }
  }

  Request request_;
  std::vector<std::unique_ptr<Source>> sources_;
  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<Output> output_;
  FrameQueue queue_;
  std::thread reader_;
};

}  // namespace

// The Job is destroyed before any handler runs, so the reader has stopped and an uncommitted
// output is gone before the reason is printed. bad_alloc is caught ahead of std::exception, which
// it derives from.
int Run(const std::vector<std::string>& args) {
  std::string reason;
  int code = kExitDone;
  try {
    Job job(args);
    job.Run();
    return kExitDone;
  } catch (const Failure& failure) {
    reason = failure.what();
    code = failure.exitCode();
  } catch (const std::bad_alloc&) {
    reason = "Cannot make " + Quoted(OutputNamed(args)) + ": out of memory";
    code = kExitOutput;
  } catch (const std::exception& error) {
    reason = "Cannot make " + Quoted(OutputNamed(args)) + ": " + error.what();
    code = kExitOutput;
  }
  // Everything has stopped and nothing is left under the output's name: the reason is
  // the last line.
  Say("\n" + reason + "\n");
  Silence();
  return code;
}

}  // namespace vuvide::encoder
