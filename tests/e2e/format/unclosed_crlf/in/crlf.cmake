cmake_minimum_required(VERSION 3.20)
project(p)

add_library(p
  a.c
