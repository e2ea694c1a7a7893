#pragma once
// Sets a flag for the lifetime of the guard and puts the old value back on every way out (the
// panels' "controls are being filled" flag).
namespace ce {

class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~ScopedFlag() { m_flag = m_old; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

} // namespace ce
