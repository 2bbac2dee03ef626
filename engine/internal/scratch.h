// SPDX-License-Identifier: MIT
// A buffer that grows without filling what it adds. Internal to the engine.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

namespace roz::detail {

// Room for `size()` elements of a trivial T whose values are the writer's:
// growing neither fills the new room nor touches it, so room kept for a
// text's growth that the text never takes costs no memory the system hands
// out (a page becomes resident only when written).
//   Scratch<char> s;  s.Grow(1 << 20, 0);  s.data()[0] = 'a';  // one page touched
template <class T>
class Scratch {
    static_assert(std::is_trivial_v<T>);

public:
    T* data() noexcept { return data_.get(); }
    const T* data() const noexcept { return data_.get(); }
    std::size_t size() const noexcept { return size_; }

    // Makes room for at least `size` elements, keeping the first `keep`.
    void Grow(std::size_t size, std::size_t keep) {
        if (size <= size_) return;
        // Default-initialised, so not filled (make_unique_for_overwrite, which
        // says so, is missing from the web build's library).
        std::unique_ptr<T[]> grown(new T[size]);
        if (keep > 0) std::memcpy(grown.get(), data_.get(), keep * sizeof(T));
        data_ = std::move(grown);
        size_ = size;
    }

private:
    std::unique_ptr<T[]> data_;
    std::size_t size_ = 0;
};

}  // namespace roz::detail
