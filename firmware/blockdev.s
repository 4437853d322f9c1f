; A block-device driver for the Disk II in slot 6, reached through $C6FF. ProDOS boots and
; reads its volumes through it; DOS 3.3 and other boot code use the 16-sector protocol of the
; boot program instead. It reads and writes 512-byte blocks (two sectors of a track in
; ProDOS order) on drive 1 or 2. Its scratch bytes are slot 6's screen holes and $0100-$0155
; at the bottom of the stack page; GBASL/GBASH are saved and restored.

.include "apple2.inc"

.export BlockDriver, ReadSectorAt

; The command block.
CMD     = $42           ; 0 status, 1 read, 2 write, 3 format
UNIT    = $43           ; bit 7: drive 2
BUF     = $44           ; 512-byte buffer
BLOCK   = $46           ; block number

; Slot 6's screen holes.
TRACK   = $047E         ; track of the block
SECTOR  = $04FE         ; physical sector wanted
FOUND   = $057E         ; track of the last address field read
HALF    = $05FE         ; head position in half tracks
TICKS   = $067E         ; nibbles left before giving up: low byte
TICKSH  = $06FE         ; and high byte
TEMP    = $077E
PROTECT = $07FE         ; bit 7: the disk is write-protected

AUX     = $0100         ; the 86 two-bit groups of a data field

DRIVE2  = $C0EB
Q6H     = $C0ED         ; load the data latch (write mode)
Q7H     = $C0EF         ; write mode

ERR_IO  = $27
ERR_NODEV = $28
ERR_WPROT = $2B

.segment "BLOCKDEV"

BlockDriver:
        lda CMD
        beq @status
        cmp #$03
        bcc @transfer           ; read or write
        lda #ERR_IO             ; no formatting
        sec
        rts
@status:
        ldx #<280
        ldy #>280
        lda #$00
        clc
        rts
@transfer:
        lda BLOCK + 1           ; 280 blocks: 35 tracks of 8
        cmp #>280
        bcc :+
        lda BLOCK
        cmp #<280
        bcs @ioerr
:       lda UNIT
        asl a
        bcs :+
        lda DRIVE1
        bcc @on
:       lda DRIVE2
@on:    lda MOTORON
        lda Q6H                 ; sense write protection, in read mode
        lda Q7L
        sta PROTECT
        lda BLOCK + 1
        lsr a
        lda BLOCK
        ror a
        lsr a
        lsr a
        sta TRACK
        jsr Seek
        bcs @nodisk
        lda CMD
        lsr a
        bcs :+                  ; read
        bit PROTECT
        bmi @protected
        ; Block b of a track: sectors 4 (b & 3) + (b & 4) / 4 and two after it, through
        ; GBASL, which is kept for the caller.
:       lda GBASL
        pha
        lda GBASH
        pha
        lda BUF
        sta GBASL
        lda BUF + 1
        sta GBASH
        lda BLOCK
        and #$07
        cmp #$04
        and #$03
        php
        asl a
        plp
        rol a
        pha
        jsr Transfer
        pla
        bcs :+
        inc GBASH
        adc #$02                ; carry clear
        jsr Transfer
:       pla
        sta GBASH
        pla
        sta GBASL
        bcs @ioerr
        lda MOTOROFF
        lda #$00
        clc
        rts
@protected:
        lda #ERR_WPROT
        bne @fail
@nodisk:
        lda #ERR_NODEV
        bne @fail
@ioerr: lda #ERR_IO
@fail:  ldx MOTOROFF
        sec
        rts

; Sector A of the current track, read or written as CMD says.
Transfer:
        ldx CMD
        cpx #$02
        bne :+
        jmp WriteSectorAt
:       jmp ReadSectorAt

; Moves the head to TRACK. C set when no address field can be read.
Seek:   lda #$20                ; 8192 nibbles
        jsr SetTicks
        jsr ReadAddress
        bcs @done
        lda FOUND
        cmp TRACK
        bne :+
        clc
        rts
:       asl a
        sta HALF
@step:  lda TRACK
        asl a
        cmp HALF
        beq Seek                ; there: check the track
        bcs @up
        dec HALF
        bcc @move
@up:    inc HALF
@move:  lda HALF                ; energise the phase of the new position, briefly
        and #$03
        asl a
        tax
        lda PHASE0 + 1,x
        ldy #$00
:       dey
        bne :-
        lda PHASE0,x
        jmp @step
@done:  rts

; TICKS = A * 256 nibbles.
SetTicks:
        sta TICKSH
        lda #$00
        sta TICKS
        rts

; Reads the next address field: FOUND its track, A its sector. C set when TICKS runs out.
ReadAddress:
        lda #$96
        jsr FindField
        bcs @done
        ldy #$03                ; volume, track, sector, each in 4-and-4 (odd bits, then even)
@field: lda Q6L
        bpl @field
        sec
        rol a
        sta TEMP
@even:  lda Q6L
        bpl @even
        and TEMP
        cpy #$02
        bne :+
        sta FOUND
:       dey
        bne @field
        clc
@done:  rts

; Waits for D5 AA and the given third nibble. C set when TICKS runs out. The polls are
; tight: a nibble stays in the latch for about 8 cycles of the 32 it takes to arrive.
FindField:
        sta TEMP
@next:  lda TICKS
        bne :+
        dec TICKSH
        bmi @timeout
:       dec TICKS
:       lda Q6L
        bpl :-
@isd5:  cmp #$D5
        bne @next
:       lda Q6L
        bpl :-
        cmp #$AA
        bne @isd5
:       lda Q6L
        bpl :-
        cmp TEMP
        bne @next
        clc
        rts
@timeout:
        sec
        rts

; Reads physical sector A of the current track into the page at (GBASL); the boot program
; reads through it too. C set when the sector does not come within 12288 nibbles (about two
; turns of the disk).
ReadSectorAt:
        sta SECTOR
        lda #$30
        jsr SetTicks
@again: jsr ReadAddress
        bcs @done
        cmp SECTOR
        bne @again
        lda #$AD
        jsr FindField
        bcs @done
        ; Data field: 86 groups of low bits, 256 high parts, a checksum; each nibble holds
        ; its value EOR the previous one.
        ldy #$00
        tya
@aux:   ldx Q6L
        bpl @aux
        eor Decode - $80,x
        sta AUX,y
        iny
        cpy #86
        bne @aux
        ldy #$00
@main:  ldx Q6L
        bpl @main
        eor Decode - $80,x
        sta (GBASL),y
        iny
        bne @main
@sum:   ldx Q6L
        bpl @sum
        eor Decode - $80,x
        bne @again
        jsr Merge
        clc
@done:  rts

; Byte k of the page at (GBASL), holding its high six bits, gets the two bits of group k mod 86,
; taken in turn from the group's low end, the first of them as its bit 1. Y = 0 on entry.
Merge:
@pass:  ldx #$00
@merge: lsr AUX,x
        lda (GBASL),y
        rol a
        lsr AUX,x
        rol a
        sta (GBASL),y
        iny
        beq @done
        inx
        cpx #86
        bne @merge
        beq @pass
@done:  rts

; Waits `cycles` cycles (at least 2), in place.
.macro wait cycles
    .if cycles & 1
        bit $00
        .repeat (cycles - 3) / 2
            nop
        .endrep
    .else
        .repeat cycles / 2
            nop
        .endrep
    .endif
.endmacro

; Writes the page at (GBASL) as physical sector A of the current track, in the place of the
; data field after the sector's address field. C set when that does not come within 12288
; nibbles. The disk takes a bit every 4 cycles: the nibbles go out 32 cycles apart, the sync
; bytes 40 (the two zeros after $FF), so the page is first turned into its nibbles in place and
; turned back after. The loads are exact for a page-aligned buffer; another one costs a cycle
; more where the reads cross into the next page.
; Nops ahead of the timed part that keep its loops inside their pages.
PAD = 8
WriteSectorAt:
        sta SECTOR
        ; The 86 groups: byte k's two low bits, swapped, go to group k mod 86, the bytes
        ; from 172 up in bits 4-5, from 86 up in bits 2-3, the first 86 in bits 0-1.
        lda #$00
        ldx #85
:       sta AUX,x
        dex
        bpl :-
        ldy #$FF
        ldx #83
@group: lda (GBASL),y
        lsr a
        rol AUX,x
        lsr a
        rol AUX,x
        dex
        bpl :+
        ldx #85
:       dey
        cpy #$FF
        bne @group
        jsr Nibblize
        lda #$30
        jsr SetTicks
@find:  jsr ReadAddress
        bcc :+
        jmp @done
:       cmp SECTOR
        bne @find
        ldy #$04                ; the address checksum, then DE AA
:       lda Q6L
        bpl :-
        dey
        bne :-
        ; The cycles from each load (STA) to the next are counted on the right. The timed
        ; loops stay inside a page: branches across one take a cycle more.
        .repeat PAD
        nop
        .endrep
        lda Q6H
        lda #$FF
        sta Q7H                 ; write mode: the first of 9 sync bytes
        ora Q6L
        ldy #$08
        wait 3                  ; 40
@sync:  wait 25
        lda #$FF
        sta Q6H
        ora Q6L
        dey
        bne @sync               ; 40
.assert >@sync = >(* - 1), error, "a timed loop must not cross a page"
        wait 26
        lda #$D5
        sta Q6H                 ; 40
        ora Q6L
        wait 22
        lda #$AA
        sta Q6H                 ; 32
        ora Q6L
        wait 22
        lda #$AD
        sta Q6H                 ; 32
        ora Q6L
        ldy #$00
        wait 5
@aux:   wait 13
        lda AUX,y
        sta Q6H                 ; 32
        ora Q6L
        iny
        cpy #86
        bne @aux
.assert >@aux = >(* - 1), error, "a timed loop must not cross a page"
        ldy #$00
        wait 11
@main:  lda (GBASL),y
        sta Q6H                 ; 32
        ora Q6L
        wait 14
        iny
        bne @main
.assert >@main = >(* - 1), error, "a timed loop must not cross a page"
        nop
        lda HALF
        sta Q6H                 ; 32: the checksum
        ora Q6L
        lda #$DE
        wait 22
        sta Q6H                 ; 32
        ora Q6L
        lda #$AA
        wait 22
        sta Q6H                 ; 32
        ora Q6L
        lda #$EB
        wait 22
        sta Q6H                 ; 32
        ora Q6L
        lda #$FF
        wait 22
        sta Q6H                 ; 32
        ora Q6L
        lda Q7L
        lda Q6L
        clc
@done:  php
        jsr Denibblize
        plp
        rts

; The nibbles of the data field, in place: each its value EOR the previous one (the first's
; EOR 0), the 86 groups in AUX, the 256 high parts at (GBASL), the checksum nibble in HALF.
Nibblize:
        ldy #$FF
        lda (GBASL),y
        lsr a
        lsr a
        tax
        lda Encode,x
        sta HALF
@main:  lda (GBASL),y           ; bytes 255 down to 1, each with the one before it
        lsr a
        lsr a
        sta TEMP
        dey
        lda (GBASL),y
        lsr a
        lsr a
        eor TEMP
        tax
        lda Encode,x
        iny
        sta (GBASL),y
        dey
        bne @main
        lda (GBASL),y           ; byte 0 with the last group
        lsr a
        lsr a
        eor AUX + 85
        tax
        lda Encode,x
        sta (GBASL),y
        ldy #85
@aux:   lda AUX,y
        eor AUX - 1,y
        tax
        lda Encode,x
        sta AUX,y
        dey
        bne @aux
        ldx AUX
        lda Encode,x
        sta AUX
        rts

; The page at (GBASL) back from the nibbles Nibblize made of it, as a read decodes them.
Denibblize:
        ldx AUX
        lda Decode - $80,x
        sta AUX
        ldy #$01
@aux:   ldx AUX,y
        lda Decode - $80,x
        eor AUX - 1,y
        sta AUX,y
        iny
        cpy #86
        bne @aux
        lda AUX + 85
        ldy #$00
@main:  sta TEMP
        lda (GBASL),y
        tax
        lda Decode - $80,x
        eor TEMP
        sta (GBASL),y
        iny
        bne @main
        jmp Merge

; The nibbles of 6-and-2 encoding: at least two neighbouring bits set in bits 0-6, at most one
; pair of neighbouring clear bits.
; Sets nibble62 to whether n is one.
.macro is_nibble62 n
    clear_pairs .set ~(n | (n >> 1)) & $3F
    nibble62 .set n >= $96 .and ((n & (n >> 1) & $3F) <> 0) .and ((clear_pairs & (clear_pairs - 1)) = 0)
.endmacro

; Six bits -> their nibble: the 64 nibbles in order.
Encode:
.repeat 128, i
    is_nibble62 (i + $80)
    .if nibble62
        .byte i + $80
    .endif
.endrep
.assert * - Encode = 64, error, "6-and-2 encoding has 64 nibbles"

; Disk nibble $80-$FF -> its six bits ($FF for no nibble).
Decode:
value .set 0
.repeat 128, i
    is_nibble62 (i + $80)
    .if nibble62
        .byte value
        value .set value + 1
    .else
        .byte $FF
    .endif
.endrep
.assert value = 64, error, "6-and-2 encoding has 64 nibbles"
