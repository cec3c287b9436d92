#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace Overture {

// A list held by reference. Copies of a SharedList refer to the same elements, so a reader and the
// hand-off (OveData) see one list: what the drawing appends after publishing, the reader sees, and
// what the reader keeps, the package loader reads. `Fresh` starts a list of its own; `Clone` copies
// the elements.
template <class T>
class SharedList {
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    SharedList() : items_(std::make_shared<std::vector<T>>()) {}
    SharedList(std::initializer_list<T> items) : items_(std::make_shared<std::vector<T>>(items)) {}
    explicit SharedList(std::vector<T> items) : items_(std::make_shared<std::vector<T>>(std::move(items))) {}

    static SharedList Fresh() { return SharedList(); }
    SharedList Clone() const { return SharedList(*items_); }
    bool SameListAs(const SharedList& other) const { return items_ == other.items_; }

    std::vector<T>& vec() { return *items_; }
    const std::vector<T>& vec() const { return *items_; }
    operator std::vector<T>&() { return *items_; }
    operator const std::vector<T>&() const { return *items_; }

    std::size_t size() const { return items_->size(); }
    bool empty() const { return items_->empty(); }
    T& operator[](std::size_t i) { return (*items_)[i]; }
    const T& operator[](std::size_t i) const { return (*items_)[i]; }
    T& at(std::size_t i) { return items_->at(i); }
    const T& at(std::size_t i) const { return items_->at(i); }
    T& front() { return items_->front(); }
    const T& front() const { return items_->front(); }
    T& back() { return items_->back(); }
    const T& back() const { return items_->back(); }
    iterator begin() { return items_->begin(); }
    iterator end() { return items_->end(); }
    const_iterator begin() const { return items_->begin(); }
    const_iterator end() const { return items_->end(); }

    void push_back(const T& v) { items_->push_back(v); }
    void push_back(T&& v) { items_->push_back(std::move(v)); }
    template <class... A>
    T& emplace_back(A&&... a) { return items_->emplace_back(std::forward<A>(a)...); }
    void pop_back() { items_->pop_back(); }
    template <class It>
    iterator insert(const_iterator at, It first, It last) { return items_->insert(at, first, last); }
    iterator erase(const_iterator at) { return items_->erase(at); }
    void clear() { items_->clear(); }
    void reserve(std::size_t n) { items_->reserve(n); }

private:
    std::shared_ptr<std::vector<T>> items_;
};

}  // namespace Overture
