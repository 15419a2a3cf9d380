// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace quorvel {

// One column of point data shared between copies of a curve until one of them writes: a copy
// (an undo step, a duplicated curve) costs a reference, and only the column a command really
// changes is duplicated. Reading never copies; Edit() gives the column to this owner alone.
template <typename T>
class SharedColumn {
  public:
    SharedColumn() = default;
    SharedColumn(size_t size, T value) { Assign(size, value); }

    size_t size() const { return column_ ? column_->size() : 0; }
    bool empty() const { return size() == 0; }
    const T* data() const { return column_ ? column_->data() : nullptr; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    const T& operator[](size_t index) const { return (*column_)[index]; }

    // The column for writing; copies it first when another curve still shares it. Pointers
    // into it stay valid until the next copy of the curve or the next Assign.
    std::vector<T>& Edit() {
        if (!column_) {
            column_ = std::make_shared<std::vector<T>>();
        } else if (column_.use_count() > 1) {
            column_ = std::make_shared<std::vector<T>>(*column_);
        }
        return *column_;
    }

    // Replaces the content by size copies of value; a shared column is left to its other owners.
    void Assign(size_t size, T value) {
        if (size == 0) {
            column_.reset();
            return;
        }
        column_ = std::make_shared<std::vector<T>>(size, value);
    }

    // True when both refer to the same stored column (a copy not yet written to).
    bool SharesWith(const SharedColumn& other) const {
        return column_ != nullptr && column_ == other.column_;
    }

  private:
    std::shared_ptr<std::vector<T>> column_;
};

}  // namespace quorvel
