/*
 * Gives batch input from a file or from memory through one read interface, and turns system errors
 * into InputFailure or OutputFailure with the system's reason in the message.
 */
#include "system/ByteStreams.h"

#include "system/FileDescriptor.h"
#include "system/PlatformFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace amort {

namespace {

// A file this program opened: read as any descriptor, closed when done.
class FileSource : public ByteSource {
public:
    FileSource(FileDescriptor file, std::string name)
        : file_(std::move(file)), reader_(file_.get(), std::move(name)) {}
    std::size_t read(std::span<char> room) override { return reader_.read(room); }
    bool ready() override { return reader_.ready(); }

private:
    // Must stay declared before reader_: members are initialised in this order, and reader_ takes
    // its number from file_.
    FileDescriptor file_;
    DescriptorSource reader_;
};

} // namespace

std::unique_ptr<ByteSource> openInputFile(const std::string& path, const std::string& name) {
    FileDescriptor file(openFileForReading(path));
    if (!file) {
        throw InputFailure{"cannot read " + name + ": " + std::strerror(errno)};
    }
    return std::make_unique<FileSource>(std::move(file), name);
}

// When this throws, part of the bytes may already be written.
void DescriptorSink::write(std::string_view bytes) {
    if (const int error = writeAll(descriptor_, bytes); error != 0) {
        throw OutputFailure{"cannot write " + name_ + ": " + std::strerror(error)};
    }
}

// next_ never passes the size, so the subtraction cannot wrap. With 10 bytes and room for 4, reads
// return 4, 4, 2, then 0.
std::size_t StringSource::read(std::span<char> room) {
    const std::size_t count = std::min(room.size(), bytes_.size() - next_);
    std::copy_n(bytes_.data() + next_, count, room.data());
    next_ += count;
    return count;
}

} // namespace amort
