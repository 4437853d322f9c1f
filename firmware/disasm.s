; The monitor's L command: 20 instructions from PC, one a line:
; "ADDR-  B1 B2 B3  MNE OPERAND".

.include "apple2.inc"

.import Print4Hex, NewLine
.export List, Insds2

; Addressing modes.
M_IMP = 0
M_IMM = 1
M_ZP  = 2
M_ZPX = 3
M_ZPY = 4
M_ABS = 5
M_ABX = 6
M_ABY = 7
M_IND = 8
M_IZX = 9
M_IZY = 10
M_REL = 11

INSLEN  = $2F           ; Insds2's result
COUNT   = A5L           ; instructions left to show
LENGTH  = A4L           ; bytes of the current instruction
OPMODE  = A4H

.segment "MAIN"

List:   lda #20
        sta COUNT
@line:  jsr NewLine
        lda PCH
        ldx PCL
        jsr Print4Hex
        lda #$A0
        jsr COUT
        ldy #$00
        lda (PCL),y
        tax
        lda OpMode,x
        sta OPMODE
        tax
        lda ModeLength,x
        sta LENGTH
        ; the bytes, padded to three
        ldy #$00
@byte:  lda #$A0
        jsr COUT
        cpy LENGTH
        bcs @pad
        lda (PCL),y
        jsr PRBYTE
        jmp @nextbyte
@pad:   jsr COUT
        jsr COUT
@nextbyte:
        iny
        cpy #$03
        bne @byte
        lda #$A0
        jsr COUT
        jsr COUT
        ; the mnemonic
        ldy #$00
        lda (PCL),y
        tax
        lda OpMnemonic,x
        sta A2L
        asl a
        adc A2L
        tax
        ldy #$03
:       lda Mnemonics,x
        ora #$80
        jsr COUT
        inx
        dey
        bne :-
        lda #$A0
        jsr COUT
        ; the operand
        ldx OPMODE
        lda ModePrefix,x
        jsr PrintPiece
        ldx OPMODE
        cpx #M_REL
        beq @branch
        lda LENGTH
        cmp #$03
        bne :+
        ldy #$02
        lda (PCL),y
        jsr PRBYTE
:       lda LENGTH
        cmp #$02
        bcc @suffix
        ldy #$01
        lda (PCL),y
        jsr PRBYTE
        jmp @suffix
@branch:                        ; target = PC + 2 + offset
        ldy #$01
        lda (PCL),y
        ldx PCH
        ora #$00
        bpl :+
        dex
:       sec
        adc PCL
        bcc :+
        inx
:       clc
        adc #$01
        bcc :+
        inx
:       pha
        txa
        jsr PRBYTE
        pla
        jsr PRBYTE
@suffix:
        ldx OPMODE
        lda ModeSuffix,x
        jsr PrintPiece
        ; on to the next instruction
        lda PCL
        clc
        adc LENGTH
        sta PCL
        bcc :+
        inc PCH
:       dec COUNT
        beq :+
        jmp @line
:       rts

; Print the zero-terminated piece at Pieces + A.
PrintPiece:
        tax
:       lda Pieces,x
        beq :+
        ora #$80
        jsr COUT
        inx
        bne :-
:       rts

Pieces:
P_NONE = * - Pieces
        .byte 0
P_IMM = * - Pieces
        .byte "#$", 0
P_DOLLAR = * - Pieces
        .byte "$", 0
P_OPEN = * - Pieces
        .byte "($", 0
P_X = * - Pieces
        .byte ",X", 0
P_Y = * - Pieces
        .byte ",Y", 0
P_CLOSE = * - Pieces
        .byte ")", 0
P_XCLOSE = * - Pieces
        .byte ",X)", 0
P_CLOSEY = * - Pieces
        .byte "),Y", 0

; The bytes of the instruction of opcode A, less one, in INSLEN (code that relocates itself
; walks its instructions with it). X is lost.
Insds2: tax
        lda OpMode,x
        tax
        lda ModeLength,x
        sec
        sbc #1
        sta INSLEN
        rts

;                imp     imm    zp        zp,X      zp,Y      abs       abs,X     abs,Y     (abs)   (zp,X)  (zp),Y  rel
ModeLength:
        .byte 1,      2,     2,        2,        2,        3,        3,        3,        3,      2,      2,      2
ModePrefix:
        .byte P_NONE, P_IMM, P_DOLLAR, P_DOLLAR, P_DOLLAR, P_DOLLAR, P_DOLLAR, P_DOLLAR, P_OPEN, P_OPEN, P_OPEN, P_DOLLAR
ModeSuffix:
        .byte P_NONE, P_NONE, P_NONE,  P_X,      P_Y,      P_NONE,   P_X,      P_Y,      P_CLOSE, P_XCLOSE, P_CLOSEY, P_NONE

; Mnemonics, three letters each; index 0 is an unknown opcode.
Mnemonics:
    .byte "???", "ADC", "AND", "ASL", "BCC", "BCS", "BEQ", "BIT"
    .byte "BMI", "BNE", "BPL", "BRK", "BVC", "BVS", "CLC", "CLD"
    .byte "CLI", "CLV", "CMP", "CPX", "CPY", "DEC", "DEX", "DEY"
    .byte "EOR", "INC", "INX", "INY", "JMP", "JSR", "LDA", "LDX"
    .byte "LDY", "LSR", "NOP", "ORA", "PHA", "PHP", "PLA", "PLP"
    .byte "ROL", "ROR", "RTI", "RTS", "SBC", "SEC", "SED", "SEI"
    .byte "STA", "STX", "STY", "TAX", "TAY", "TSX", "TXA", "TXS"
    .byte "TYA"

; Each opcode's mnemonic (an index into Mnemonics) and addressing mode.
OpMnemonic:
    .byte 11, 35,  0,  0,  0, 35,  3,  0, 37, 35,  3,  0,  0, 35,  3,  0   ; $00
    .byte 10, 35,  0,  0,  0, 35,  3,  0, 14, 35,  0,  0,  0, 35,  3,  0   ; $10
    .byte 29,  2,  0,  0,  7,  2, 40,  0, 39,  2, 40,  0,  7,  2, 40,  0   ; $20
    .byte  8,  2,  0,  0,  0,  2, 40,  0, 45,  2,  0,  0,  0,  2, 40,  0   ; $30
    .byte 42, 24,  0,  0,  0, 24, 33,  0, 36, 24, 33,  0, 28, 24, 33,  0   ; $40
    .byte 12, 24,  0,  0,  0, 24, 33,  0, 16, 24,  0,  0,  0, 24, 33,  0   ; $50
    .byte 43,  1,  0,  0,  0,  1, 41,  0, 38,  1, 41,  0, 28,  1, 41,  0   ; $60
    .byte 13,  1,  0,  0,  0,  1, 41,  0, 47,  1,  0,  0,  0,  1, 41,  0   ; $70
    .byte  0, 48,  0,  0, 50, 48, 49,  0, 23,  0, 54,  0, 50, 48, 49,  0   ; $80
    .byte  4, 48,  0,  0, 50, 48, 49,  0, 56, 48, 55,  0,  0, 48,  0,  0   ; $90
    .byte 32, 30, 31,  0, 32, 30, 31,  0, 52, 30, 51,  0, 32, 30, 31,  0   ; $A0
    .byte  5, 30,  0,  0, 32, 30, 31,  0, 17, 30, 53,  0, 32, 30, 31,  0   ; $B0
    .byte 20, 18,  0,  0, 20, 18, 21,  0, 27, 18, 22,  0, 20, 18, 21,  0   ; $C0
    .byte  9, 18,  0,  0,  0, 18, 21,  0, 15, 18,  0,  0,  0, 18, 21,  0   ; $D0
    .byte 19, 44,  0,  0, 19, 44, 25,  0, 26, 44, 34,  0, 19, 44, 25,  0   ; $E0
    .byte  6, 44,  0,  0,  0, 44, 25,  0, 46, 44,  0,  0,  0, 44, 25,  0   ; $F0
OpMode:
    .byte M_IMP, M_IZX, M_IMP, M_IMP, M_IMP, M_ZP, M_ZP, M_IMP, M_IMP, M_IMM, M_IMP, M_IMP, M_IMP, M_ABS, M_ABS, M_IMP
    .byte M_REL, M_IZY, M_IMP, M_IMP, M_IMP, M_ZPX, M_ZPX, M_IMP, M_IMP, M_ABY, M_IMP, M_IMP, M_IMP, M_ABX, M_ABX, M_IMP
    .byte M_ABS, M_IZX, M_IMP, M_IMP, M_ZP, M_ZP, M_ZP, M_IMP, M_IMP, M_IMM, M_IMP, M_IMP, M_ABS, M_ABS, M_ABS, M_IMP
    .byte M_REL, M_IZY, M_IMP, M_IMP, M_IMP, M_ZPX, M_ZPX, M_IMP, M_IMP, M_ABY, M_IMP, M_IMP, M_IMP, M_ABX, M_ABX, M_IMP
    .byte M_IMP, M_IZX, M_IMP, M_IMP, M_IMP, M_ZP, M_ZP, M_IMP, M_IMP, M_IMM, M_IMP, M_IMP, M_ABS, M_ABS, M_ABS, M_IMP
    .byte M_REL, M_IZY, M_IMP, M_IMP, M_IMP, M_ZPX, M_ZPX, M_IMP, M_IMP, M_ABY, M_IMP, M_IMP, M_IMP, M_ABX, M_ABX, M_IMP
    .byte M_IMP, M_IZX, M_IMP, M_IMP, M_IMP, M_ZP, M_ZP, M_IMP, M_IMP, M_IMM, M_IMP, M_IMP, M_IND, M_ABS, M_ABS, M_IMP
    .byte M_REL, M_IZY, M_IMP, M_IMP, M_IMP, M_ZPX, M_ZPX, M_IMP, M_IMP, M_ABY, M_IMP, M_IMP, M_IMP, M_ABX, M_ABX, M_IMP
    .byte M_IMP, M_IZX, M_IMP, M_IMP, M_ZP, M_ZP, M_ZP, M_IMP, M_IMP, M_IMP, M_IMP, M_IMP, M_ABS, M_ABS, M_ABS, M_IMP
    .byte M_REL, M_IZY, M_IMP, M_IMP, M_ZPX, M_ZPX, M_ZPY, M_IMP, M_IMP, M_ABY, M_IMP, M_IMP, M_IMP, M_ABX, M_IMP, M_IMP
    .byte M_IMM, M_IZX, M_IMM, M_IMP, M_ZP, M_ZP, M_ZP, M_IMP, M_IMP, M_IMM, M_IMP, M_IMP, M_ABS, M_ABS, M_ABS, M_IMP
    .byte M_REL, M_IZY, M_IMP, M_IMP, M_ZPX, M_ZPX, M_ZPY, M_IMP, M_IMP, M_ABY, M_IMP, M_IMP, M_ABX, M_ABX, M_ABY, M_IMP
    .byte M_IMM, M_IZX, M_IMP, M_IMP, M_ZP, M_ZP, M_ZP, M_IMP, M_IMP, M_IMM, M_IMP, M_IMP, M_ABS, M_ABS, M_ABS, M_IMP
    .byte M_REL, M_IZY, M_IMP, M_IMP, M_IMP, M_ZPX, M_ZPX, M_IMP, M_IMP, M_ABY, M_IMP, M_IMP, M_IMP, M_ABX, M_ABX, M_IMP
    .byte M_IMM, M_IZX, M_IMP, M_IMP, M_ZP, M_ZP, M_ZP, M_IMP, M_IMP, M_IMM, M_IMP, M_IMP, M_ABS, M_ABS, M_ABS, M_IMP
    .byte M_REL, M_IZY, M_IMP, M_IMP, M_IMP, M_ZPX, M_ZPX, M_IMP, M_IMP, M_ABY, M_IMP, M_IMP, M_IMP, M_ABX, M_ABX, M_IMP
