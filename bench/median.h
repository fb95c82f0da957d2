#pragma once

// The median of a benchmark's runs: the middle figure once sorted (of an even
// count, the upper of the two in the middle).

#include <algorithm>
#include <utility>
#include <vector>

inline double 中位(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Of one figure of every run's result.
template<class Run>
double 中位(const std::vector<Run> &runs, double Run::*figure)
{
    std::vector<double> v;
    for (const Run &r : runs)
        v.push_back(r.*figure);
    return 中位(std::move(v));
}
