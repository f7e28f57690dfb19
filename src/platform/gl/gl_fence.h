#pragma once

namespace qv {

// A point in the current GL context's commands, passed once every command before it is done.
// Made, waited for and destroyed with the context that made it current. Move-only.
class GlFence {
public:
    // After the commands issued so far, which are flushed so the GPU starts on them now rather
    // than at the first wait.
    static GlFence afterIssuedCommands();

    GlFence(GlFence&& other) noexcept;
    GlFence& operator=(GlFence&& other) noexcept;
    ~GlFence();

    // Blocks until the commands are done; the seconds it waited.
    double wait() const;

private:
    explicit GlFence(void* sync) : m_sync(sync) {}
    void release();

    void* m_sync = nullptr;  // GLsync
};

} // namespace qv
